/*
 * Sets up the application with its icon, Russian locale and Qt translations, then starts the
 * client and runs the event loop.
 */
#include "app/programicon.h"
#include "app/startup.h"
#include "app/translations.h"
#include "core/buildstamp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setWindowIcon(kordel::programIcon());
    kordel::useRussianLocale();
    kordel::installQtTranslations(app);
    // The desktop matches the running client with its menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("kordel-tabel"));
    kordel::Client client;
    // Arguments after the program's own name, database first and server second; a non-zero status
    // ends the program without entering the event loop.
    const int status = client.start(app.arguments().mid(1), kordel::BuildStamp::current());
    if (status != 0)
        return status;
    return app.exec();
}
