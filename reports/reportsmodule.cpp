/*
 * Wires the period reports into the application. `initialize` creates the reports window and a
 * statement store on the data module's connection, keeps the session for role checks, adds the
 * menu item and offers the module as the statement provider. `show` computes one worker's
 * statement for the month containing `month` and previews it, provided the role may read
 * statements.
 */
#include "reports/reportsmodule.h"

#include "core/datamodule.h"
#include "core/session.h"
#include "reports/reportswindow.h"
#include "reports/statementreport.h"
#include "reports/statementstore.h"
#include "widgets/guarded.h"
#include "widgets/report.h"

using namespace Qt::StringLiterals;

namespace kordel {

ReportsModule::ReportsModule() = default;
ReportsModule::~ReportsModule() = default;

void ReportsModule::initialize(ModuleContext &context)
{
    m_window = std::make_unique<reports::ReportsWindow>(context.data(), context.windowParent());
    m_statements = std::make_unique<reports::StatementStore>(context.data().connectionName());
    Session &session = context.session();
    m_session = &session;
    // The role is asked afresh each time; the session is captured by reference and must outlive
    // the window.
    m_window->setRoleSource([&session] { return session.role(); });
    context.addMenuItem(JournalMenu::Reports, names::reports::Open, u"Сводные отчеты"_s,
                        [this] { m_window->openFromMenu(); });
    context.offerStatements(this);
}

bool ReportsModule::mayShow() const
{
    // False before `initialize` has stored the session.
    return m_session && mayReadStatements(m_session->role());
}

void ReportsModule::show(QWidget *parent, int workerId, const QDate &month)
{
    if (!mayShow())
        return;
    // Any day of a month gives the period from that month's first day to the first day of the
    // next, the end excluded.
    const QDate first(month.year(), month.month(), 1);
    const reports::Period period{first, first.addMonths(1)};
    report::Report statement;
    const bool computed = guarded(parent, [&] {
        BusyCursor busy;
        statement = reports::statementReport(m_statements->statement(period, workerId));
    });
    // The preview opens only if the computation ran to the end.
    if (computed)
        report::preview(statement, parent);
}

} // namespace kordel
