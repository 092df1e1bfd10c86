/*
 * Runs the import of the timesheet tables behind a modal progress dialog, and shows or hides the
 * maintenance actions. run asks for confirmation, builds the dialog, and runs LegacyImport with
 * showProgress as its callback. It then deletes the dialog and reports a DbError, a refusal or
 * completion. showProgress formats the current table's count, repaints at a limited rate and tells
 * the import whether to go on. m_dialog also serves as the running flag.
 */
#include "transfer/importcommand.h"

#include "db/dberror.h"
#include "widgets/messages.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QProgressDialog>
#include <optional>

using namespace Qt::StringLiterals;

namespace kordel::transfer {

bool maintenanceRequested()
{
    // Maintenance is on only when KORDEL_MAINTENANCE is exactly "1", so an unset variable, "0" or
    // "true" leaves it off.
    return qEnvironmentVariable("KORDEL_MAINTENANCE") == u"1"_s;
}

// Either action may be null and is then skipped.
void offerMaintenance(QAction *import, QAction *structure)
{
    const bool shown = maintenanceRequested();
    if (import)
        import->setVisible(shown);
    if (structure)
        structure->setVisible(shown);
}

ImportCommand::ImportCommand(QWidget *parent) : QObject(parent), m_parent(parent)
{
    setObjectName(u"ImportCommand"_s);
}

void ImportCommand::setConnections(const QString &source, const QString &target)
{
    m_source = source;
    m_target = target;
}

void ImportCommand::run()
{
    // A second click that arrives during the import's processEvents calls finds the dialog set and
    // returns here.
    if (m_dialog)
        return; // already running
    if (!MessageService::current().ask(m_parent,
                                       u"Импорт заменит строки таблиц табеля (H_TABEL, IZDEL, NOMENKL, OPER, "
                                       "VID_OPER, WORKERS, smena) строками из источника данных Tabel. "
                                       "Продолжить?"_s,
                                       u"Импорт"_s, MessageIcon::Question))
        return;

    auto *dialog = new QProgressDialog(m_parent);
    dialog->setObjectName(u"ImportProgress"_s);
    dialog->setWindowTitle(u"Импорт"_s);
    dialog->setLabelText(u"Подключение к источникам данных…"_s);
    dialog->setCancelButtonText(u"Прервать"_s);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setMinimumDuration(0);
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumWidth(420);
    dialog->setValue(0);
    m_dialog = dialog;
    // Resetting m_lastPaint to 0 makes the first batch always paint.
    m_progressText.clear();
    m_lastPaint = 0;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // This lets the dialog appear before the import blocks the event loop.
    QApplication::processEvents();

    // After a DbError only failure is set, and otherwise only outcome, so the branches below may
    // dereference outcome.
    std::optional<Checked<int>> outcome;
    std::optional<DbError> failure;
    try {
        LegacyImport import(m_source, m_target);
        outcome = import.run([this](const ImportProgress &progress) { return showProgress(progress); });
    } catch (const DbError &error) {
        failure = error;
    }
    // The dialog is deleted and the cursor restored in every case that reaches here, before any
    // message is shown.
    delete m_dialog.data();
    QApplication::restoreOverrideCursor();

    if (failure) {
        messages::error(m_parent,
                        u"Импорт остановлен: таблица, на которой он остановился, оставлена как была, "
                        "следующие таблицы не копировались.\n\n"_s +
                            failure->message());
    } else if (outcome->isRefused()) {
        // Stopped by the user: told as a notice, not as an error.
        MessageService::current().inform(m_parent, outcome->message(), u"Импорт"_s, MessageIcon::Exclamation);
    } else {
        MessageService::current().inform(m_parent, u"Импорт завершен."_s, u"Импорт"_s,
                                         MessageIcon::Information);
    }
}

bool ImportCommand::showProgress(const ImportProgress &progress)
{
    // The text is updated even when no dialog exists.
    m_progressText = progress.table + u": "_s + QString::number(progress.done) + u" из "_s +
                     QString::number(progress.total) + u" записей"_s;
    if (!m_dialog)
        return true;
    // A batch takes a few milliseconds: repaint at most ten times a second,
    // and always at the start and end of a table.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // For example, with batches 30 ms apart, a table's first and last batch always paint, while
    // the batches between paint only when 100 ms have passed since the last paint.
    const bool edge = progress.done == 0 || progress.done >= progress.total;
    if (edge || now - m_lastPaint >= 100) {
        m_lastPaint = now;
        m_dialog->setLabelText(m_progressText);
        // A table with total 0 divides by 1, and done is capped at total: 250 of 1000 gives 250 of
        // the 1000 steps, while 1200 of 1000 fills the bar.
        const qint64 total = std::max<qint64>(progress.total, 1);
        m_dialog->setMaximum(1000);
        m_dialog->setValue(int(std::min<qint64>(progress.done, total) * 1000 / total));
        // This lets a click on Прервать reach the dialog before it is checked.
        QApplication::processEvents();
    }
    // The callback returns false once the user has cancelled, which asks the import to stop.
    return !m_dialog->wasCanceled();
}

} // namespace kordel::transfer
