#pragma once

#include <QLatin1StringView>

// The object names of the windows and controls that more than one place
// refers to: the window that carries the name and the role rules that
// restrict it.  Other software and the tests find the controls by these
// names, so they are fixed.
namespace kordel::names {

using Name = QLatin1StringView;

// The daily journal (Form1), which every other window is opened from.
namespace journal {
inline constexpr Name Window{"Form1"};
inline constexpr Name Add{"Button1"};       // "Добавить"
inline constexpr Name Change{"Button2"};    // "Изменить"
inline constexpr Name Delete{"Button3"};    // "Удалить"
inline constexpr Name Exit{"Button4"};      // "Выход"
inline constexpr Name Household{"Button5"}; // "Ср.сд./хоз. работы"
inline constexpr Name Painting{"Button6"};  // "Покраска"
inline constexpr Name Brigade{"Button7"};   // "Бригада"
inline constexpr Name Refresh{"Button8"};   // "Обновить"
inline constexpr Name Shift1{"RadioButton1"};
inline constexpr Name Shift2{"RadioButton2"};
inline constexpr Name Shift3{"RadioButton3"};
inline constexpr Name Overtime{"RadioButton4"};
inline constexpr Name DayOff{"CBox1"}; // "Выходной"
inline constexpr Name Date{"DateT"};
inline constexpr Name Grid{"DBGrid2"};
inline constexpr Name Copy{"N21"};             // "Копия", the context menu of "Добавить"
inline constexpr Name ChangeTime{"MenuItem1"}; // "Изменить время", the grid's context menu
inline constexpr Name BooksMenu{"N2"};         // "Справочники"
inline constexpr Name SheetsMenu{"N11"};       // "Табель"
inline constexpr Name ReportsMenu{"N7"};       // "Отчеты"
inline constexpr Name ExitItem{"N5"};          // "Выход" of the menu bar
} // namespace journal

// The reports window (Form18).
namespace reports {
inline constexpr Name Window{"Form18"};
inline constexpr Name WorkerDetail{"Button1"};    // "Детальный отчет по рабочим"
inline constexpr Name ProductSummary{"Button2"};  // "Отчет по продукции"
inline constexpr Name ProductDetail{"Button3"};   // "Детальный отчет по продукции"
inline constexpr Name WorkerSummary{"Button4"};   // "Отчет по рабочим"
inline constexpr Name Exit{"Button5"};            // "Выход"
inline constexpr Name SummaryWorkbook{"Button6"}; // "Excel"
inline constexpr Name Statements{"Button7"};      // "Расчётные листки"
inline constexpr Name Kind{"RadioGroup1"};        // "Вид продукции"
} // namespace reports

// Checking and closing a paid month (Form40).
namespace monthClose {
inline constexpr Name Window{"Form40"};
inline constexpr Name Check{"Button1"};   // "Проверить"
inline constexpr Name Rebuild{"Button2"}; // "Перестроить"
inline constexpr Name Close{"Button3"};   // "Закрыть месяц"
inline constexpr Name Reopen{"Button4"};  // "Открыть месяц"
inline constexpr Name Exit{"Button5"};    // "Выход"
inline constexpr Name Grid{"DBGrid1"};
inline constexpr Name State{"Label1"};
} // namespace monthClose

} // namespace kordel::names
