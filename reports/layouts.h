#pragma once

#include "reports/reportstore.h"
#include "widgets/report.h"

#include <memory>

namespace kordel::reports {

// The four printed period reports as report tables: the rows of the store
// grouped, totalled in exact decimals and formatted.  One computation for
// the preview, the printer, PDF and the workbook.

// "   <name> за период с 01.12.2024 по 01.01.2025" (three leading blanks).
QString reportTitle(const QString &name, const Period &period);
// The period as saved files name it: its first and last day,
// "01.12.2024–31.12.2024" ("по" is the day after the last), or the one day.
QString periodName(const Period &period);

report::Report workerDetailReport(const QList<WorkerDetailRow> &rows, const HouseholdTotals &all,
                                  const Period &period);
report::Report productDetailReport(const QList<ProductDetailRow> &rows, const Period &period);
report::Report workerSummaryReport(const QList<WorkerSummaryRow> &rows, const HouseholdTotals &all,
                                   const Period &period);
report::Report productSummaryReport(const QList<ProductSummaryRow> &rows, const Period &period);

// How many workers a worker report reads at a time: few at first, so that
// its first page comes at once, then more, so that the whole report costs
// little more than one statement for the period.
struct WorkerBatches
{
    int first = 40;
    int later = 600;
};

// The worker reports read from the store batch by batch: the household
// totals and the period's workers first, then the rows of each batch of
// workers laid into lines as they arrive; the report's totals after the
// last.  The same lines, in the same order, as the reports of all the rows.
std::unique_ptr<report::Feed> workerDetailFeed(const ReportStore &store, const Period &period,
                                               ProductKind kind, WorkerBatches batches = {});
std::unique_ptr<report::Feed> workerSummaryFeed(const ReportStore &store, const Period &period,
                                                ProductKind kind, WorkerBatches batches = {});
// The same reports read whole (the feeds drained).
report::Report workerDetailReport(const ReportStore &store, const Period &period, ProductKind kind);
report::Report workerSummaryReport(const ReportStore &store, const Period &period, ProductKind kind);

// The product summary workbook: the captions in row 1, then a row per
// product, operation and colour; names and operations as text, boxes and
// pieces as numbers; printed one page wide with the captions on every page.
report::CellSheet productSummarySheet(const QList<ProductSummaryRow> &rows);

// The masks "#0.00" and "#0.000": rounded half away from zero.
QString masked(const Decimal &value, int decimals);
// The amount without the district coefficient (÷ 1.2), rounded at the end.
QString withoutCoefficient(const Decimal &value, int decimals);
// The printed product report's colour: " (грунт)", " (RAL: N)" or " ".
QString colourText(int color);
// The workbook's operation: the name, then " (грунт)" or " (цвет: N)".
QString workbookOperation(const QString &vid, int color);

} // namespace kordel::reports
