-- Workers whose hours rows or household records of a month were written,
-- by which transaction.  A month rebuild plans its writes without holding
-- the month and, holding it, plans again only the workers written since it
-- looked: it finds them here (the writers not yet visible to it) instead of
-- reading every row of the month again while every workstation's save
-- waits.  Written by triggers for every writer, this client or any other
-- software; a rebuild forgets a month's entries once no other rebuild of
-- the month is planning.
--
-- Loaded by schema.sql into a new database and applied by setup-db to an
-- existing one; safe to run any number of times, keeps every row.
--     psql -v ON_ERROR_STOP=1 -1 -f db/month_written.sql

\set ON_ERROR_STOP 1
set client_min_messages = warning;

-- A household record without its worker is kept with an empty w_id.
create table if not exists accounts_dep.month_written (
    year  integer not null,
    month integer not null,
    w_id  numeric,
    xid   xid8 not null
);
-- A worker once a transaction; a rebuild reads a month's entries from the
-- oldest transaction its snapshot does not see.
create unique index if not exists month_written_entry on accounts_dep.month_written (year, month, xid, w_id)
    nulls not distinct;

-- One statement of a writer adds the months and workers of its rows at once.
-- Security definer: software that may write the rows need not be allowed to
-- write this table.
create or replace function accounts_dep.h_tabel_written() returns trigger
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
    if tg_op = 'INSERT' then
        insert into accounts_dep.month_written (year, month, w_id, xid)
        select distinct r.year, r.month, r.w_id, pg_current_xact_id() from new_rows r
         where r.year is not null and r.month is not null
        on conflict do nothing;
    elsif tg_op = 'UPDATE' then
        insert into accounts_dep.month_written (year, month, w_id, xid)
        select distinct r.year, r.month, r.w_id, pg_current_xact_id()
          from (select year, month, w_id from old_rows union all select year, month, w_id from new_rows) r
         where r.year is not null and r.month is not null
        on conflict do nothing;
    else
        insert into accounts_dep.month_written (year, month, w_id, xid)
        select distinct r.year, r.month, r.w_id, pg_current_xact_id() from old_rows r
         where r.year is not null and r.month is not null
        on conflict do nothing;
    end if;
    return null;
end $$;

-- A household record belongs to the month of its day.
create or replace function accounts_dep.fatigue_written() returns trigger
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
    if tg_op = 'INSERT' then
        insert into accounts_dep.month_written (year, month, w_id, xid)
        select distinct extract(year from r.d_date)::integer, extract(month from r.d_date)::integer, r.id_p,
               pg_current_xact_id()
          from new_rows r where r.d_date is not null
        on conflict do nothing;
    elsif tg_op = 'UPDATE' then
        insert into accounts_dep.month_written (year, month, w_id, xid)
        select distinct extract(year from r.d_date)::integer, extract(month from r.d_date)::integer, r.id_p,
               pg_current_xact_id()
          from (select d_date, id_p from old_rows union all select d_date, id_p from new_rows) r
         where r.d_date is not null
        on conflict do nothing;
    else
        insert into accounts_dep.month_written (year, month, w_id, xid)
        select distinct extract(year from r.d_date)::integer, extract(month from r.d_date)::integer, r.id_p,
               pg_current_xact_id()
          from old_rows r where r.d_date is not null
        on conflict do nothing;
    end if;
    return null;
end $$;

drop trigger if exists h_tabel_written_insert on accounts_dep.h_tabel;
create trigger h_tabel_written_insert after insert on accounts_dep.h_tabel
    referencing new table as new_rows
    for each statement execute function accounts_dep.h_tabel_written();
drop trigger if exists h_tabel_written_update on accounts_dep.h_tabel;
create trigger h_tabel_written_update after update on accounts_dep.h_tabel
    referencing old table as old_rows new table as new_rows
    for each statement execute function accounts_dep.h_tabel_written();
drop trigger if exists h_tabel_written_delete on accounts_dep.h_tabel;
create trigger h_tabel_written_delete after delete on accounts_dep.h_tabel
    referencing old table as old_rows
    for each statement execute function accounts_dep.h_tabel_written();

drop trigger if exists fatigue_written_insert on accounts_dep.fatigue;
create trigger fatigue_written_insert after insert on accounts_dep.fatigue
    referencing new table as new_rows
    for each statement execute function accounts_dep.fatigue_written();
drop trigger if exists fatigue_written_update on accounts_dep.fatigue;
create trigger fatigue_written_update after update on accounts_dep.fatigue
    referencing old table as old_rows new table as new_rows
    for each statement execute function accounts_dep.fatigue_written();
drop trigger if exists fatigue_written_delete on accounts_dep.fatigue;
create trigger fatigue_written_delete after delete on accounts_dep.fatigue
    referencing old table as old_rows
    for each statement execute function accounts_dep.fatigue_written();
