-- Indexes of the month statements: the rebuilds, the month timesheets, the
-- payroll and the average-piecework rate.  Its own file, so that an existing
-- database can be given them; may run any number of times and keeps every
-- row.
--     psql -v ON_ERROR_STOP=1 -f db/month_indexes.sql

-- A month of the journal read by date alone: the columns every month
-- statement sums or groups by are in the index, so a vacuumed month is read
-- from it without visiting the journal's rows, which lie spread over the
-- whole table worker by worker.
create index if not exists smena_data_month on accounts_dep.smena (data)
    include (smena, w_id, i_id, time, kol_vo, brak, cena);

-- Household records of a month by the month they are booked to (the
-- average-piecework rate prices them), not by their day.
create index if not exists fatigue_i_year_i_mnth on accounts_dep.fatigue (i_year, i_mnth);

-- Household records of one worker in a month: a rebuild holding the month
-- reads again those of the workers written since it looked.
create index if not exists fatigue_id_p_d_date on accounts_dep.fatigue (id_p, d_date);
