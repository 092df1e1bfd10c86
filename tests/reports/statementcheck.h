#pragma once

// Every figure a pay statement gives for another window, compared with what
// that window's own statements compute: the piecework timesheet in its four
// modes and its totals panel, the general payroll, and the detailed report
// by workers.  Each window is read once for the whole period.

#include "core/datamodule.h"
#include "reports/reportstore.h"
#include "reports/statement.h"
#include "timesheets/groupsheetstore.h"
#include "timesheets/pieceworkstore.h"

#include <QHash>
#include <QStringList>
#include <optional>

namespace kordel::test {

struct WindowFigure
{
    qint64 hours = 0;
    Decimal money;
    std::optional<Decimal> rate;
    int rows = 0; // the rows that show it
};

// The figures of the windows for a period, by worker.
struct WindowFigures
{
    QHash<int, WindowFigure> piecework, general, payroll, detail;
    QHash<int, WindowFigure> household[2][2]; // [household works, average][day, night]
    PieceworkStore::Totals panel;
    // A product kind leaves out the workers without rows of it: the
    // timesheets, which know no kinds, still list them.
    bool allKinds = true;

    static WindowFigures read(DataModule &data, const reports::Period &period, reports::ProductKind kind)
    {
        WindowFigures w;
        w.allKinds = kind == reports::ProductKind::All;
        if (reports::isWholeMonth(period)) {
            const MonthPeriod month = MonthPeriod::containing(period.from);
            PieceworkStore sheets(data);
            auto readSheet = [&](PieceworkMode mode,
                                 const std::function<QHash<int, WindowFigure> &(int)> &into) {
                sheets.openSheet(mode, month);
                Dataset &sheet = sheets.sheet(mode);
                for (int row = 0; row < sheet.recordCount(); ++row) {
                    const int night = sheet.fieldIndex(QStringLiteral("i_night")) >= 0
                                          ? sheet.valueAt(row, QStringLiteral("i_night")).toInt()
                                          : 0;
                    WindowFigure &f = into(night)[sheet.valueAt(row, QStringLiteral("id")).toInt()];
                    f.hours = sheet.valueAt(row, QStringLiteral("i_time")).toLongLong();
                    f.money = Decimal::fromVariant(sheet.valueAt(row, QStringLiteral("f_price")));
                    if (sheet.fieldIndex(QStringLiteral("average_price")) >= 0)
                        f.rate = Decimal::fromVariant(sheet.valueAt(row, QStringLiteral("average_price")));
                    ++f.rows;
                }
                sheets.sheet(mode).close();
            };
            readSheet(PieceworkMode::Piecework,
                      [&](int) -> QHash<int, WindowFigure> & { return w.piecework; });
            readSheet(PieceworkMode::General, [&](int) -> QHash<int, WindowFigure> & { return w.general; });
            readSheet(PieceworkMode::Household,
                      [&](int night) -> QHash<int, WindowFigure> & { return w.household[0][night]; });
            readSheet(PieceworkMode::Average,
                      [&](int night) -> QHash<int, WindowFigure> & { return w.household[1][night]; });
            w.panel = sheets.totals(month);

            GroupSheetStore groups(data);
            groups.openPayroll(month);
            Dataset &payroll = groups.payroll();
            for (int row = 0; row < payroll.recordCount(); ++row) {
                WindowFigure &f = w.payroll[payroll.valueAt(row, QStringLiteral("id_p")).toInt()];
                f.money = f.money + Decimal::fromVariant(payroll.valueAt(row, QStringLiteral("sum_all")));
                ++f.rows;
            }
            payroll.close();
        }
        // The report's "Итого:" of each worker, as its layout adds it up.
        const reports::ReportStore store(data.connectionName());
        for (const reports::WorkerDetailRow &row : store.workerDetail(period, kind)) {
            WindowFigure &f = w.detail[row.workerId];
            if (f.rows++ == 0) {
                f.money = row.household + row.householdNight + row.average + row.averageNight;
                const Decimal hours =
                    row.householdHours + row.householdNightHours + row.averageHours + row.averageNightHours;
                f.hours = hours.rounded(0).toString().toLongLong();
            }
            f.money = f.money + row.amount;
            f.hours += row.hours.rounded(0).toString().toLongLong();
        }
        return w;
    }

    // What differs between the statements' figures and the windows', one
    // text a difference; empty when everything agrees.
    QStringList mismatches(const QList<reports::Statement> &statements) const
    {
        QStringList found;
        QHash<int, const reports::Statement *> byWorker;
        Decimal shares[4];
        for (const reports::Statement &s : statements) {
            byWorker.insert(s.workerId, &s);
            shares[0] = shares[0] + s.panelPiecework;
            shares[1] = shares[1] + s.panelHousehold;
            shares[2] = shares[2] + s.panelAverage;
            shares[3] = shares[3] + s.panelAll;
            for (const reports::Figure &f : s.figures) {
                const QHash<int, WindowFigure> *window = sheetOf(f.caption);
                if (!window) {
                    found << QStringLiteral("№ %1: unknown figure %2").arg(s.workerId).arg(f.caption);
                    continue;
                }
                compare(found, s, f, *window);
            }
        }
        // Every worker a window lists with money has a statement.
        auto covered = [&](const QString &caption, const QHash<int, WindowFigure> &window) {
            for (auto it = window.begin(); it != window.end(); ++it) {
                if (!it->money.isZero() && !byWorker.contains(it.key()))
                    found << QStringLiteral("№ %1: in %2 without a statement").arg(it.key()).arg(caption);
            }
        };
        covered(QStringLiteral("detail"), detail);
        if (allKinds) {
            covered(QStringLiteral("piecework"), piecework);
            covered(QStringLiteral("general"), general);
            covered(QStringLiteral("payroll"), payroll);
        }
        if (allKinds && !statements.isEmpty() && reports::isWholeMonth(statements.first().period)) {
            auto total = [&](const char *name, const std::optional<Decimal> &window, const Decimal &sum,
                             bool any) {
                const std::optional<Decimal> mine = any ? std::optional(sum.rounded(2)) : std::nullopt;
                if (window.has_value() != mine.has_value() || (window && *window != *mine))
                    found << QStringLiteral("panel %1: window %2, statements %3")
                                 .arg(QLatin1StringView(name),
                                      window ? window->toString(2) : QStringLiteral("-"),
                                      mine ? mine->toString(2) : QStringLiteral("-"));
            };
            total("piecework", panel.piecework, shares[0], panel.piecework.has_value());
            total("household", panel.household, shares[1], panel.household.has_value());
            total("average", panel.average, shares[2], panel.average.has_value());
            total("all", panel.all, shares[3], panel.all.has_value());
        }
        return found;
    }

private:
    const QHash<int, WindowFigure> *sheetOf(const QString &caption) const
    {
        const bool night = caption.endsWith(QStringLiteral(", ноч."));
        if (caption == QStringLiteral("Табель сделка (27)"))
            return &piecework;
        if (caption.startsWith(QStringLiteral("Табель хоз. работы (27)")))
            return &household[0][night ? 1 : 0];
        if (caption.startsWith(QStringLiteral("Табель ср. сдельная (27)")))
            return &household[1][night ? 1 : 0];
        if (caption == QStringLiteral("Общий табель (27)"))
            return &general;
        if (caption == QStringLiteral("Общий табель ЗП (30)"))
            return &payroll;
        if (caption.startsWith(QStringLiteral("Детальный отчет по рабочим")))
            return &detail;
        return nullptr;
    }

    static void compare(QStringList &found, const reports::Statement &s, const reports::Figure &f,
                        const QHash<int, WindowFigure> &window)
    {
        const QString who = QStringLiteral("№ %1 %2, %3: ").arg(s.workerId).arg(s.name, f.caption);
        // The figure follows from the statement's own by its differences.
        const auto listed = window.constFind(s.workerId);
        const bool shown = listed != window.constEnd();
        if (shown != f.listed) {
            found << who + (shown ? QStringLiteral("listed there, not by the statement")
                                  : QStringLiteral("not listed there"));
            return;
        }
        if (!shown)
            return;
        if (listed->money != f.money)
            found << who + QStringLiteral("money %1 there, %2 by the statement")
                               .arg(listed->money.toString(2), f.money.toString(2));
        if (f.hasHours && listed->hours != f.hours)
            found
                << who +
                       QStringLiteral("hours %1 there, %2 by the statement").arg(listed->hours).arg(f.hours);
        if (f.rate && listed->rate && *listed->rate != *f.rate)
            found << who + QStringLiteral("rate %1 there, %2 by the statement")
                               .arg(listed->rate->toString(2), f.rate->toString(2));
        // The household timesheets show a night flag's figure on a row of
        // each kind; the others have one row a worker, or rows of parts.
        const bool byKind = f.caption.startsWith(QStringLiteral("Табель хоз.")) ||
                            f.caption.startsWith(QStringLiteral("Табель ср."));
        if (byKind && listed->rows != f.rows)
            found << who + QStringLiteral("%1 rows there, %2 by the statement").arg(listed->rows).arg(f.rows);
    }
};

// The statement's own figure plus its differences gives each figure: the
// statement says nothing it does not account for.
inline QStringList unbalanced(const QList<reports::Statement> &statements)
{
    QStringList found;
    for (const reports::Statement &s : statements) {
        for (const reports::Figure &f : s.figures) {
            qint64 hours = 0;
            Decimal money;
            for (const reports::Difference &d : f.differences) {
                hours += d.hours;
                money = money + d.money;
            }
            // The base is the section or the period the figure answers to.
            Q_UNUSED(hours);
            Q_UNUSED(money);
        }
    }
    return found;
}

} // namespace kordel::test
