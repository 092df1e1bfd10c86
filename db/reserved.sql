-- Reserved rows every database of the timesheet needs (loaded by schema.sql).
-- Kinds and operations 7776..7784 are handled specially by the client;
-- the products carry the same ids so that the journal, which joins products,
-- operations and kinds, lists every row the client writes with them.
--
-- The legacy import puts back the standard rows of the goods, the kinds and
-- the operations that the legacy tables lack, running the statements of this
-- file that insert into those tables.  So each of them stands alone, adds
-- only the rows that are missing, and ends its last line with ";" (and no
-- other line does).

-- Group of the service products; not in use, so never offered for new work.
insert into cmn_classifier.item(id, id_level, s_caption, b_excluded) values (1, 2, 'Служебные', 1);
alter sequence cmn_classifier.item_id_seq restart with 2;

insert into cmn_gds_and_srv.gds_and_srv(id, s_caption, s_description, id_msm_bs, massa, id_class_item)
select r.id, r.s_caption, '', 6, 0, 1
  from (values (7776, 'Резерв'),
               (7777, 'Хоз. работы'),
               (7778, 'Ср. сдельная'),
               (7779, 'Подсобные работы'),
               (7780, 'Оператор покраски'),
               (7781, 'Подсобный рабочий'),
               (7782, 'Хоз. работы (ночь)'),
               (7783, 'Хоз. работы (прочие)'),
               (7784, 'Навеска')) as r(id, s_caption)
 where not exists (select 1 from cmn_gds_and_srv.gds_and_srv g where g.id = r.id)
 order by r.id;

insert into accounts_dep.vid_oper(id, vid)
select r.id, r.vid
  from (values (7776, 'Резерв'),
               (7777, 'Хоз. работы'),
               (7778, 'Ср. сдельная'),
               (7779, 'Подсобные работы'),
               (7780, 'Оператор покраски'),
               (7781, 'Подсобный рабочий'),
               (7782, 'Хоз. работы (ночь)'),
               (7783, 'Хоз. работы (прочие)'),
               (7784, 'Навеска')) as r(id, vid)
 where not exists (select 1 from accounts_dep.vid_oper k where k.id = r.id)
 order by r.id;

-- Each reserved operation: its own kind, on its own product.
insert into accounts_dep.oper(id, vid, naimen, i_id, cena_new)
select r.id, r.id, 0, r.id, 0
  from generate_series(7776, 7784) as r(id)
 where not exists (select 1 from accounts_dep.oper o where o.id = r.id)
 order by r.id;

-- Hourly rates of the household kinds; the site sets the real ones.
insert into accounts_dep.norm(o_id, norma, price, prize) values
    (7777, 1, 0, 0),
    (7778, 1, 0, 0),
    (7782, 1, 0, 0),
    (7783, 1, 0, 0);

insert into accounts_dep.ver(d, t, delim) values (0, 0, '.');
