/*
 * Builds and runs the reports dialog, where a product-kind radio group and a from/to date pair
 * feed every report button. Opening goes through prepare(), which sets the previous month and,
 * when a role source is set, applies that role's limits. Whole reports are computed through
 * present(compute). Worker reports and statements instead go through present(feed), which streams
 * into the preview or, when a presenter is set, drains the feed whole. The Excel button reads the
 * workbook rows and shows the export's progress in its own caption.
 */
#include "reports/reportswindow.h"

#include "core/datamodule.h"
#include "core/names.h"
#include "core/vocabulary.h"
#include "reports/layouts.h"
#include "reports/reportsmodule.h"
#include "reports/statementreport.h"
#include "widgets/formkit.h"
#include "widgets/guarded.h"
#include "widgets/reportpreview.h"
#include "widgets/restrictions.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kordel::reports {

ReportsWindow::ReportsWindow(DataModule &dataModule, QWidget *parent)
    : QDialog(parent), m_store(dataModule.connectionName()), m_statements(dataModule.connectionName()),
      m_excel(this)
{
    namespace name = names::reports;
    setObjectName(name::Window);
    setWindowTitle(u"Отчеты (18)"_s);
    // This is the default clock; setClock() replaces it, and prepare() reads it on every opening.
    m_today = [] { return QDate::currentDate(); };
    m_excel.setExportName(u"Отчет по продукции"_s);

    auto *kinds = new QGroupBox(u"Вид продукции"_s, this);
    kinds->setObjectName(name::Kind);
    auto *kindsLayout = new QVBoxLayout(kinds);
    const QStringList kindNames{u"Все"_s, vocabulary::FinishedProductText, vocabulary::BlankText};
    // A button's index is the ProductKind value it stands for (0 all, 1 finished, 2 blanks), so
    // kind() and setKind() depend on this order and on the order of kindNames.
    for (int i = 0; i < 3; ++i) {
        m_kinds[i] = new QRadioButton(kindNames[i], kinds);
        m_kinds[i]->setObjectName(name::Kind + u'_' + QString::number(i));
        kindsLayout->addWidget(m_kinds[i]);
    }
    // The buttons share one group box, so they are mutually exclusive, and checking "Все" makes
    // all rows the default choice.
    m_kinds[0]->setChecked(true);

    auto *periodBox = new QGroupBox(u"Период отбора"_s, this);
    periodBox->setObjectName(name::PeriodBox);
    auto *periodLayout = new QGridLayout(periodBox);
    auto makePicker = [&](QLatin1StringView objectName) {
        auto *picker = new QDateEdit(periodBox);
        picker->setObjectName(objectName);
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(u"dd.MM.yyyy"_s);
        return picker;
    };
    m_from = makePicker(name::From);
    m_to = makePicker(name::To);
    periodLayout->addWidget(new QLabel(u"с"_s, periodBox), 0, 0);
    periodLayout->addWidget(m_from, 0, 1);
    periodLayout->addWidget(new QLabel(u"по"_s, periodBox), 1, 0);
    periodLayout->addWidget(m_to, 1, 1);

    auto *products = makeButton(name::ProductSummary, u"Отчет по продукции"_s, this);
    auto *workers = makeButton(name::WorkerSummary, u"Отчет по рабочим"_s, this);
    auto *workersDetail = makeButton(name::WorkerDetail, u"Детальный отчет по рабочим"_s, this);
    auto *productsDetail = makeButton(name::ProductDetail, u"Детальный отчет по продукции"_s, this);
    auto *statements = makeButton(name::Statements, u"Расчётные листки"_s, this);
    // The caption keeps "0 из 0" until an export sets the row count.
    m_excelButton = makeButton(name::SummaryWorkbook, u"Excel (0 из 0)"_s, this);
    auto *close = makeButton(name::Exit, u"Выход"_s, this);

    auto *top = new QHBoxLayout;
    top->addWidget(kinds);
    top->addWidget(periodBox);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    for (QPushButton *button : {products, workers, workersDetail, productsDetail, statements, m_excelButton})
        layout->addWidget(button);
    layout->addLayout(buttonRow({}, close));

    connect(products, &QPushButton::clicked, this, &ReportsWindow::showProductSummary);
    connect(workers, &QPushButton::clicked, this, &ReportsWindow::showWorkerSummary);
    connect(workersDetail, &QPushButton::clicked, this, &ReportsWindow::showWorkerDetail);
    connect(productsDetail, &QPushButton::clicked, this, &ReportsWindow::showProductDetail);
    connect(statements, &QPushButton::clicked, this, &ReportsWindow::showStatements);
    connect(m_excelButton, &QPushButton::clicked, this, &ReportsWindow::exportSummary);
    // Escape closes the dialog as "Выход" does.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void ReportsWindow::prepare()
{
    // The period is reset on every opening, so a day in March gives February whatever dates were
    // picked before.
    setPeriod(Period::previousMonth(m_today()));
    // Without a role source, no restrictions are applied.
    if (m_role)
        applyRole(m_role());
}

void ReportsWindow::openFromMenu()
{
    prepare();
    // The dialog is centred over the parent's frame only when it has a parent.
    if (parentWidget())
        centreOver(this, parentWidget()->frameGeometry());
    exec();
}

void ReportsWindow::applyRole(Role role)
{
    applyRestrictions(role, this);
    // When the role fixes a kind, its number is used directly as the ProductKind, and setKind()
    // then uses it as a button index.
    if (const auto fixed = fixedReportKind(role))
        setKind(ProductKind(*fixed));
}

Period ReportsWindow::period() const
{
    return Period{m_from->date(), m_to->date()};
}

void ReportsWindow::setPeriod(const Period &period)
{
    m_from->setDate(period.from);
    m_to->setDate(period.to);
}

ProductKind ReportsWindow::kind() const
{
    // The first checked button decides the kind; All is returned only if none is checked.
    for (int i = 0; i < 3; ++i) {
        if (m_kinds[i]->isChecked())
            return ProductKind(i);
    }
    return ProductKind::All;
}

void ReportsWindow::setKind(ProductKind kind)
{
    m_kinds[int(kind)]->setChecked(true);
}

bool ReportsWindow::present(const std::function<report::Report()> &compute)
{
    report::Report r;
    // guarded() returns false if compute throws, and the busy cursor lasts only while the rows are
    // read, not while the report is shown.
    const bool computed = guarded(this, [&] {
        BusyCursor busy;
        r = compute();
    });
    if (!computed)
        return false;
    // A presenter replaces the preview entirely.
    if (m_present)
        m_present(r);
    else
        report::preview(r, this);
    return true;
}

bool ReportsWindow::present(std::unique_ptr<report::Feed> feed)
{
    // A presenter takes the whole report.
    if (m_present)
        return present([&] { return report::drain(*feed); });
    // The preview opens on the first workers' lines and reads the rest
    // while it is shown.
    std::unique_ptr<report::PreviewDialog> preview;
    if (!guarded(this, [&] {
            BusyCursor busy;
            // Building the preview reads the first lines of the feed under the busy cursor; if
            // that fails, the dialog is never shown.
            preview = std::make_unique<report::PreviewDialog>(std::move(feed), this);
        }))
        return false;
    // exec() blocks until the preview is closed, while the preview goes on reading the feed.
    preview->exec();
    return true;
}

bool ReportsWindow::showWorkerDetail()
{
    return present(workerDetailFeed(m_store, period(), kind()));
}

bool ReportsWindow::showProductDetail()
{
    const Period p = period();
    const ProductKind k = kind();
    // The lambda captures p and k by reference, which works because present() calls it before
    // returning.
    return present([&] { return productDetailReport(m_store.productDetail(p, k), p); });
}

bool ReportsWindow::showWorkerSummary()
{
    return present(workerSummaryFeed(m_store, period(), kind()));
}

bool ReportsWindow::showProductSummary()
{
    const Period p = period();
    const ProductKind k = kind();
    return present([&] { return productSummaryReport(m_store.productSummary(p, k), p); });
}

bool ReportsWindow::showStatements()
{
    // Pay statements come from StatementStore, not from ReportStore, but still use the same period
    // and kind.
    return present(statementsFeed(m_statements, period(), kind()));
}

void ReportsWindow::exportSummary()
{
    const Period p = period();
    QList<ProductSummaryRow> rows;
    if (!guarded(this, [&] {
            BusyCursor busy;
            // Only the rows are read under guard; a failed read leaves the button caption
            // unchanged.
            rows = m_store.productWorkbook(p, kind());
        }))
        return;
    // The total is fixed before writing starts, so each progress caption shows the same
    // denominator.
    const QString count = QString::number(rows.size());
    m_excelButton->setText(u"Excel (0 из "_s + count + u')');
    m_excel.setSubject(periodName(p));
    // The caption's first number is the sheet row written last; row 1 holds
    // the captions.
    report::exportXlsx(productSummarySheet(rows), m_excel, [&](int row) {
        // Row 1 is skipped, so the caption keeps "0 из N" until the first data row is written.
        if (row > 1)
            m_excelButton->setText(u"Excel ("_s + QString::number(row) + u" из "_s + count + u')');
    });
}

} // namespace kordel::reports
