#pragma once

#include "widgets/module.h"

#include <memory>

namespace kordel {

namespace names::reports {
inline constexpr Name Open{"N10"}; // "Сводные отчеты" of the journal's menu "Отчеты"
} // namespace names::reports

namespace reports {
class ReportsWindow;
}

// The period reports: the reports window (Form18), opened by "Отчеты" →
// "Сводные отчеты" with the limits of the login's role.
class ReportsModule : public Module
{
public:
    ReportsModule();
    ~ReportsModule() override;

    void initialize(ModuleContext &context) override;

    reports::ReportsWindow &window() const { return *m_window; }

private:
    std::unique_ptr<reports::ReportsWindow> m_window;
};

} // namespace kordel
