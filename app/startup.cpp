/*
 * Sets up the client at start: the journal window, the database connection from the command-line
 * arguments, the login window and the subsystem modules, which hook into the journal window
 * through one shared module context. start must come first, since createModules needs the journal
 * window it makes. The destructor releases things in a fixed order, ending with the data module
 * after every window and module that holds it.
 */
#include "app/startup.h"

#include "app/loginwindow.h"
#include "app/mainwindow.h"
#include "books/booksmodule.h"
#include "brigade/brigademodule.h"
#include "core/connectionstring.h"
#include "core/datamodule.h"
#include "db/dberror.h"
#include "household/householdmodule.h"
#include "journal/journalmodule.h"
#include "reports/reportsmodule.h"
#include "timesheets/timesheetsmodule.h"
#include "transfer/transfermodule.h"
#include "widgets/guarded.h"
#include "widgets/messages.h"
#include "widgets/module.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace kordel {

Client::Client() : m_data(std::make_unique<DataModule>()) {}

Client::~Client()
{
    // Cleared first, because the handler captures this and calls into the data module.
    setReconnectHandler({});
    m_login.reset();
    m_modules.clear();
    m_context.reset();
    m_main.reset();
    m_data.reset();
}
int Client::start(const QStringList &arguments, const BuildStamp &build)
{
    const QString database = arguments.value(0);
    const QString server = arguments.value(1);
    m_main = std::make_unique<MainWindow>(*m_data);
    m_main->setArguments(database, server);
    try {
        m_data->connectTo(connectionString(database, server));
    } catch (const DbError &error) {
        // The server and database actually tried (the built-in ones without a
        // server argument) and the driver's words, for the administrator.
        const bool byDefault = server.isEmpty();
        // With no server argument the detail names the built-in host and the kordel_erp database
        // rather than the empty arguments.
        const QString detail = u"Сервер: "_s +
                               (byDefault ? QString::fromLatin1(kDefaultServerHost) : server) + u"\nБД: "_s +
                               (byDefault ? u"kordel_erp"_s : database) + u"\n\n"_s + error.message();
        MessageService::current().informWithDetail(nullptr, u"Подключение к БД отсутсвует!!!"_s, u"Ошибка!"_s,
                                                   MessageIcon::Error, detail);
        return 1;
    }
    setReconnectHandler([this] { return m_data->reconnect(); });
    m_login = std::make_unique<LoginWindow>(*m_main, *m_data, build);
    // Queued, so quit arrives once control is back in the event loop, after the login window's
    // accept or reject has returned.
    QObject::connect(m_login.get(), &QDialog::finished, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    createModules();
    m_login->show();
    return 0;
}

void Client::createModules()
{
    // In the order they rely on each other: the books first, whose lists
    // the others pick from.
    auto books = std::make_unique<BooksModule>();
    // The reference is taken before the move; moving the unique_ptr leaves the module where it is,
    // so later modules can hold it.
    BooksModule &bookWindows = *books;
    m_modules.push_back(std::move(books));
    m_modules.push_back(std::make_unique<JournalModule>(bookWindows));
    m_modules.push_back(std::make_unique<HouseholdModule>(bookWindows));
    m_modules.push_back(std::make_unique<BrigadeModule>(bookWindows));
    // The reports before the timesheets, whose piecework sheet shows a
    // worker's pay statement.
    m_modules.push_back(std::make_unique<ReportsModule>());
    m_modules.push_back(std::make_unique<TimesheetsModule>());
    m_modules.push_back(std::make_unique<TransferModule>());

    // Made after every module exists; each module then initializes in the order pushed.
    m_context = std::make_unique<ModuleContext>(*m_data, m_main->session(), *m_main, m_main.get());
    for (const auto &module : m_modules)
        module->initialize(*m_context);
}

QStringList Client::missingCommands() const
{
    // Empty before createModules has run, as when the connection failed.
    return m_context ? m_context->missing() : QStringList();
}

} // namespace kordel
