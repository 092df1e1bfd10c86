#include "reports/reportsmodule.h"

#include "core/session.h"
#include "reports/reportswindow.h"

using namespace Qt::StringLiterals;

namespace kordel {

ReportsModule::ReportsModule() = default;
ReportsModule::~ReportsModule() = default;

void ReportsModule::initialize(ModuleContext &context)
{
    m_window = std::make_unique<reports::ReportsWindow>(context.data(), context.windowParent());
    Session &session = context.session();
    m_window->setRoleSource([&session] { return session.role(); });
    context.addMenuItem(JournalMenu::Reports, names::reports::Open, u"Сводные отчеты"_s,
                        [this] { m_window->openFromMenu(); });
}

} // namespace kordel
