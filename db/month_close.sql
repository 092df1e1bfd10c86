-- Closed months: once a month is paid the administrator closes it, and from
-- then on no journal row, household record or hours row dated in it may be
-- written, changed or deleted, by this client or by any other software,
-- until the month is opened again.  Each close keeps who closed it, from
-- which workstation and when, and every worker's month totals as they stood.
--
-- Loaded by schema.sql into a new database and applied by setup-db to an
-- existing one; safe to run any number of times, keeps every row.
--     psql -v ON_ERROR_STOP=1 -1 -f db/month_close.sql

\set ON_ERROR_STOP 1
set client_min_messages = warning;

-- One row per close.  A reopened month keeps its row, with who opened it
-- again and when; a month closed again gets a new row.  At most one row of
-- a month is without a reopening: that row closes it.
create table if not exists accounts_dep.month_close (
    id            serial primary key,
    year          integer not null,
    month         integer not null check (month between 1 and 12),
    closed_at     timestamp(0) not null default localtimestamp(0),
    closed_role   varchar(100) not null,
    closed_host   varchar(254) not null,
    reopened_at   timestamp(0),
    reopened_role varchar(100),
    reopened_host varchar(254),
    check ((reopened_at is null) = (reopened_role is null) and (reopened_at is null) = (reopened_host is null))
);
create unique index if not exists month_close_closed on accounts_dep.month_close (year, month)
    where reopened_at is null;

-- Each worker's month as it stood when the month was closed: hours of the
-- journal and of the household records, journal earnings, household works
-- and average piecework, each rounded as the piecework timesheet shows it.
create table if not exists accounts_dep.month_close_total (
    close_id  integer not null references accounts_dep.month_close (id) on delete cascade,
    w_id      integer not null,
    hours     bigint not null,
    piecework numeric(15, 2) not null,
    household numeric(15, 2) not null,
    average   numeric(15, 2) not null,
    primary key (close_id, w_id)
);

-- The month's advisory lock, the same key the client takes (shared by every
-- hours upkeep, exclusive for the month rebuilds and the close).
create or replace function accounts_dep.month_lock_key(y integer, m integer) returns bigint
language sql immutable parallel safe as
$$ select x'4b64746200000000'::bigint + y::bigint * 100 + m $$;

-- "Март 2025", as the month choosers name a month.
create or replace function accounts_dep.month_title(y integer, m integer) returns text
language sql immutable parallel safe as
$$ select (array['Январь', 'Февраль', 'Март', 'Апрель', 'Май', 'Июнь', 'Июль', 'Август', 'Сентябрь',
                 'Октябрь', 'Ноябрь', 'Декабрь'])[m] || ' ' || y $$;

-- Refuses a write into a closed month.  Shares the month's lock first, for
-- the rest of the writing transaction: a close waits until the write is
-- committed and counts it, and a write that waited for a close sees it and
-- is refused.  The error has SQLSTATE KD001 and the message the client
-- shows as it is.  Volatile, so that the look-up sees a close committed
-- while it waited.
--
-- A month found open is remembered until the transaction ends (a setting
-- local to it): holding the shared lock, no other transaction can close
-- the month meanwhile, so of a statement that writes thousands of rows
-- only the first is checked.  A close in this transaction itself forgets
-- it (month_close_forget).
create or replace function accounts_dep.month_guard(y integer, m integer) returns void
language plpgsql volatile as $$
declare
    seen text;
begin
    if y is null or m is null or m not between 1 and 12 then
        return;
    end if;
    seen := 'kordel.month_open_' || y || '_' || m;
    if current_setting(seen, true) = 'on' then
        return;
    end if;
    perform pg_advisory_xact_lock_shared(accounts_dep.month_lock_key(y, m));
    if exists (select from accounts_dep.month_close c
                where c.year = y and c.month = m and c.reopened_at is null) then
        raise exception using
            errcode = 'KD001',
            message = 'Месяц ' || accounts_dep.month_title(y, m) || ' закрыт, изменения запрещены.',
            hint = 'Закрытый месяц открывает администратор в окне "Проверка и закрытие месяца".';
    end if;
    perform set_config(seen, 'on', true);
end $$;

create or replace function accounts_dep.month_close_forget() returns trigger
language plpgsql as $$
begin
    perform set_config('kordel.month_open_' || new.year || '_' || new.month, '', true);
    return null;
end $$;

drop trigger if exists month_close_forget on accounts_dep.month_close;
create trigger month_close_forget after insert or update on accounts_dep.month_close
    for each row execute function accounts_dep.month_close_forget();

-- A journal row or household record belongs to the month of its day; a
-- household record also to the month its i_year and i_mnth name, when they
-- name another (the average-piecework rate goes by them).
create or replace function accounts_dep.record_month_guard(d date, y integer, m integer) returns void
language plpgsql volatile as $$
declare
    dy integer := extract(year from d);
    dm integer := extract(month from d);
begin
    perform accounts_dep.month_guard(dy, dm);
    if y is not null and m is not null and (dy is null or y <> dy or m <> dm) then
        perform accounts_dep.month_guard(y, m);
    end if;
end $$;

-- A row is checked in the month it was in and in the month it goes to.
create or replace function accounts_dep.smena_month_guard() returns trigger
language plpgsql as $$
begin
    if tg_op <> 'INSERT' then
        perform accounts_dep.record_month_guard(old.data, null, null);
    end if;
    if tg_op = 'INSERT' or (tg_op = 'UPDATE' and new.data is distinct from old.data) then
        perform accounts_dep.record_month_guard(new.data, null, null);
    end if;
    return case when tg_op = 'DELETE' then old else new end;
end $$;

create or replace function accounts_dep.fatigue_month_guard() returns trigger
language plpgsql as $$
begin
    if tg_op <> 'INSERT' then
        perform accounts_dep.record_month_guard(old.d_date, old.i_year, old.i_mnth);
    end if;
    if tg_op = 'INSERT' or (tg_op = 'UPDATE' and (new.d_date, new.i_year, new.i_mnth)
                                                  is distinct from (old.d_date, old.i_year, old.i_mnth)) then
        perform accounts_dep.record_month_guard(new.d_date, new.i_year, new.i_mnth);
    end if;
    return case when tg_op = 'DELETE' then old else new end;
end $$;

create or replace function accounts_dep.h_tabel_month_guard() returns trigger
language plpgsql as $$
begin
    if tg_op <> 'INSERT' then
        perform accounts_dep.month_guard(old.year, old.month);
    end if;
    if tg_op <> 'DELETE' and (tg_op = 'INSERT' or new.year <> old.year or new.month <> old.month) then
        perform accounts_dep.month_guard(new.year, new.month);
    end if;
    return case when tg_op = 'DELETE' then old else new end;
end $$;

-- Emptying a table at once would take closed months with it.
create or replace function accounts_dep.truncate_month_guard() returns trigger
language plpgsql as $$
declare
    closed text;
begin
    select accounts_dep.month_title(c.year, c.month) into closed
      from accounts_dep.month_close c where c.reopened_at is null
     order by c.year, c.month limit 1;
    if closed is not null then
        raise exception using
            errcode = 'KD001',
            message = 'Месяц ' || closed || ' закрыт, изменения запрещены.';
    end if;
    return null;
end $$;

drop trigger if exists smena_month_guard on accounts_dep.smena;
create trigger smena_month_guard before insert or update or delete on accounts_dep.smena
    for each row execute function accounts_dep.smena_month_guard();
drop trigger if exists fatigue_month_guard on accounts_dep.fatigue;
create trigger fatigue_month_guard before insert or update or delete on accounts_dep.fatigue
    for each row execute function accounts_dep.fatigue_month_guard();
drop trigger if exists h_tabel_month_guard on accounts_dep.h_tabel;
create trigger h_tabel_month_guard before insert or update or delete on accounts_dep.h_tabel
    for each row execute function accounts_dep.h_tabel_month_guard();

drop trigger if exists smena_truncate_guard on accounts_dep.smena;
create trigger smena_truncate_guard before truncate on accounts_dep.smena
    for each statement execute function accounts_dep.truncate_month_guard();
drop trigger if exists fatigue_truncate_guard on accounts_dep.fatigue;
create trigger fatigue_truncate_guard before truncate on accounts_dep.fatigue
    for each statement execute function accounts_dep.truncate_month_guard();
drop trigger if exists h_tabel_truncate_guard on accounts_dep.h_tabel;
create trigger h_tabel_truncate_guard before truncate on accounts_dep.h_tabel
    for each statement execute function accounts_dep.truncate_month_guard();
