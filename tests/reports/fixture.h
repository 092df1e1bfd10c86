/*
 * Builds the reports' test data through TestDatabase. ReportFixture::build writes groups,
 * products, operations and four workers, two of them with the same name. It then writes December
 * 2024 journal rows through row and household records through household, including rows just
 * outside the period on both sides. LongNameFixture::build writes March 2025 data whose names
 * differ only near their ends, reusing ReportFixture's two writers. workersOfPeriod counts the
 * distinct workers with journal rows or household records in a period, for comparison with the
 * number of pay statements.
 */
#pragma once

// A small December 2024 of the shift journal and the household records,
// shared by the reports' tests; and a March 2025 of names forty letters
// long.

#include "core/vocabulary.h"
#include "testdatabase.h"

#include <QDate>
#include <QStringList>

namespace kordel::test {

struct ReportFixture
{
    // Ids set by build. ivanov and namesake share the name "Иванов И.И." but are different
    // workers.
    int ivanov = 0, namesake = 0, petrov = 0, sidorov = 0;
    int brackets = 0, angles = 0;

    void build(const TestDatabase &db)
    {
        brackets = db.addGroup(QStringLiteral("Кронштейны"));
        angles = db.addGroup(QStringLiteral("Уголки"));
        const int bracket = db.addProduct(QStringLiteral("КР-1"), brackets);
        const int angle = db.addProduct(QStringLiteral("УГ-5"), angles);
        // Only the angle product gets a mass, 0.5.
        db.exec(QStringLiteral("update cmn_gds_and_srv.gds_and_srv set massa = 0.5 where id = :id"),
                {{QStringLiteral("id"), angle}});
        const int welding = db.addKind(QStringLiteral("Сварка"));
        const int painting = db.addKind(QStringLiteral("Покраска"));
        const int weldBracket = db.addOperation(welding, bracket, 0);
        const int paintBracket = db.addOperation(painting, bracket, 1); // a blank
        const int weldAngle = db.addOperation(welding, angle, 0);

        ivanov = db.addWorker(QStringLiteral("Иванов И.И."));
        petrov = db.addWorker(QStringLiteral("Петров П.П."));
        sidorov = db.addWorker(QStringLiteral("Сидоров С.С."));
        namesake = db.addWorker(QStringLiteral("Иванов И.И."));

        // 10 hours for 1000.00.
        row(db, ivanov, weldBracket, QDate(2024, 12, 2), 100, 0, QStringLiteral("10"), 10, 0);
        // The namesake's row is 5 pieces at a price of 2 on the angle.
        row(db, namesake, weldAngle, QDate(2024, 12, 3), 5, 0, QStringLiteral("2"), 1, 0);
        row(db, petrov, paintBracket, QDate(2024, 12, 5), 10, 1, QStringLiteral("2.5"), 4, 1);
        // December 31 is the last day inside the period.
        row(db, petrov, weldAngle, QDate(2024, 12, 31), 20, 0, QStringLiteral("3.3333"), 6, 7);
        // Outside the period: the day before and the "по" day itself.
        row(db, petrov, weldBracket, QDate(2024, 11, 30), 500, 0, QStringLiteral("1"), 8, 0);
        // Petrov also has rows inside the period, so these two rows cannot change the count of
        // workers, only amounts.
        row(db, petrov, weldBracket, QDate(2025, 1, 1), 999, 0, QStringLiteral("1"), 8, 0);

        household(db, ivanov, 7777, brackets, QDate(2024, 12, 9), 8, QStringLiteral("12.5"), 0);
        household(db, ivanov, 7778, brackets, QDate(2024, 12, 10), 4, QStringLiteral("30"), 1);
        household(db, petrov, 7777, angles, QDate(2024, 12, 12), 2, QStringLiteral("15"), 0);
        // Household work only, no journal rows.
        household(db, sidorov, 7782, angles, QDate(2024, 12, 11), 5, QStringLiteral("20"), 0);
        // Sidorov's January record, priced 1000, falls after the period.
        household(db, sidorov, 7782, angles, QDate(2025, 1, 1), 5, QStringLiteral("1000"), 0);
    }

    static void row(const TestDatabase &db, int worker, int operation, const QDate &date, int quantity,
                    int rejects, const QString &price, int hours, int colour)
    {
        // The i_id comes from accounts_dep.oper, so an operation id with no row there inserts
        // nothing. Shift is always 1, ok is 'ok' and prize is 0. The price is passed as text and
        // cast to numeric, so "3.3333" is stored as that decimal.
        db.exec(QStringLiteral(
                    "insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, "
                    "color, time, ok, prize) select :w, o.i_id, o.id, :p::numeric, :q, :r, :d, 1, :c, "
                    ":t, 'ok', 0 from accounts_dep.oper o where o.id = :o"),
                {{QStringLiteral("w"), worker},
                 {QStringLiteral("o"), operation},
                 {QStringLiteral("p"), price},
                 {QStringLiteral("q"), quantity},
                 {QStringLiteral("r"), rejects},
                 {QStringLiteral("d"), date},
                 {QStringLiteral("c"), colour},
                 {QStringLiteral("t"), hours}});
    }

    static void household(const TestDatabase &db, int worker, int kind, int group, const QDate &date,
                          int hours, const QString &price, int night)
    {
        // Month and year are taken from the date, so 2024-12-09 gives i_mnth 12 and i_year 2024.
        // The hours go to cnt.
        db.exec(QStringLiteral(
                    "insert into accounts_dep.fatigue(id_p, id_o, id_nom, d_date, i_mnth, i_year, cnt, "
                    "price, i_night) values (:w, :k, :g, :d, :m, :y, :h, :p::numeric, :n)"),
                {{QStringLiteral("w"), worker},
                 {QStringLiteral("k"), kind},
                 {QStringLiteral("g"), group},
                 {QStringLiteral("d"), date},
                 {QStringLiteral("m"), date.month()},
                 {QStringLiteral("y"), date.year()},
                 {QStringLiteral("h"), hours},
                 {QStringLiteral("p"), price},
                 {QStringLiteral("n"), night}});
    }
};

// March 2025: workers, products, operation kinds and product groups with
// names of forty letters, each differing from another only near its end,
// where a cut name would lose what tells them apart.
struct LongNameFixture
{
    // The first two names differ only in "Степанович" against "Стефанович", near the end.
    QStringList workers{QStringLiteral("Гончаренко-Вишневецкий Виктор Степанович"),
                        QStringLiteral("Гончаренко-Вишневецкий Виктор Стефанович"),
                        QStringLiteral("Гончаренко-Вишневецкая Виктория Олеговна")};
    // The products differ only in their last word.
    QStringList products{QStringLiteral("Опора регулируемая оцинкованная М8 левая"),
                         QStringLiteral("Опора регулируемая оцинкованная М8 малая"),
                         QStringLiteral("Опора регулируемая оцинкованная М8 узкая")};
    QStringList kinds{QStringLiteral("Покраска порошковая в два слоя по грунту"),
                      QStringLiteral("Покраска порошковая в два слоя по железу")};
    QStringList groups{QStringLiteral("Кронштейны и опоры для систем вентиляции"),
                       QStringLiteral("Кронштейны и опоры для систем водоотвода")};

    void build(const TestDatabase &db) const
    {
        const int ventilation = db.addGroup(groups[0]);
        const int drainage = db.addGroup(groups[1]);
        const int left = db.addProduct(products[0], ventilation);
        const int small = db.addProduct(products[1], ventilation);
        const int narrow = db.addProduct(products[2], drainage);
        const int primer = db.addKind(kinds[0]);
        const int iron = db.addKind(kinds[1]);
        const int w1 = db.addWorker(workers[0]);
        const int w2 = db.addWorker(workers[1]);
        const int w3 = db.addWorker(workers[2]);
        // Every row has 40 pieces, 1 reject, price 12.75 and 8 hours, on the given day of March
        // 2025.
        auto row = [&](int worker, int operation, int day, int colour) {
            ReportFixture::row(db, worker, operation, QDate(2025, 3, day), 40, 1, QStringLiteral("12.75"), 8,
                               colour);
        };
        row(w1, db.addOperation(primer, left, 0), 3, 1);
        row(w1, db.addOperation(iron, small, 0), 4, 7035);
        row(w2, db.addOperation(primer, narrow, 1), 5, 0);
        row(w2, db.addOperation(iron, left, 0), 6, 0);
        row(w3, db.addOperation(iron, narrow, 0), 7, 9005);
        // The third worker also gets a household record on March 10: 6 hours at 150.
        ReportFixture::household(db, w3, vocabulary::HouseholdWork, drainage, QDate(2025, 3, 10), 6,
                                 QStringLiteral("150"), 0);
    }
};

// The workers with journal rows or household records from `from` up to
// `to`: a pay statement each.
inline int workersOfPeriod(const TestDatabase &db, const QDate &from, const QDate &to)
{
    // The union drops duplicates, so a worker in both tables counts once, and `to` itself is
    // excluded. From 2024-12-01 to 2025-01-01 this counts Ivanov, the namesake, Petrov and
    // Sidorov, which is 4.
    return db
        .scalar(
            QStringLiteral("select count(*) from (select w_id from accounts_dep.smena where data >= :f and "
                           "data < :n union select id_p::integer from accounts_dep.fatigue "
                           "where d_date >= :f and d_date < :n) w"),
            {{QStringLiteral("f"), from}, {QStringLiteral("n"), to}})
        .toInt();
}

} // namespace kordel::test
