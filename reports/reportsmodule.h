#pragma once

#include "widgets/module.h"

#include <memory>

namespace kordel {

namespace names::reports {
inline constexpr Name Open{"N10"}; // "Сводные отчеты" of the journal's menu "Отчеты"
// The reports window's controls that only the window names; the window and
// the controls the role rules name are in core/names.h.  The kinds of
// "Вид продукции" are RadioGroup1_0 .. RadioGroup1_2.
inline constexpr Name PeriodBox{"GroupBox1"}; // "Период отбора"
inline constexpr Name From{"DTPicker1"};      // "с"
inline constexpr Name To{"DTPicker2"};        // "по"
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
