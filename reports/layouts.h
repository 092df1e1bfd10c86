#pragma once

#include "reports/reportstore.h"
#include "widgets/report.h"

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
// The worker reports read straight from the store: the household totals,
// then the rows laid into lines worker by worker as they arrive, never all
// held at once.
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
