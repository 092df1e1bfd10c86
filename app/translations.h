#pragma once

class QCoreApplication;

namespace kordel {

// Qt's own texts (its print, preview and file dialogs, a message's "Show
// Details...") in Russian like the rest of the client, whatever the
// desktop's language.  False when Qt's translations are not installed:
// those texts then stay in English.
bool installQtTranslations(QCoreApplication &app);

// Russian as the default locale whatever the environment's: calendars, day
// and month names and numbers as a Russian user reads them.  Widgets take
// the default locale when they are created, so this comes before the first
// window.
void useRussianLocale();

} // namespace kordel
