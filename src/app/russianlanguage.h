#pragma once

#include <QString>
#include <QStringList>

// Qt's own words in the window — the boxes' "Показать подробности...", the file dialog, the text
// fields' context menus — in Russian, and Russian month and day names in the calendar, for the
// whole program. Qt's translation (qtbase_ru.qm) is looked for in Qt's own translations folder,
// then in a "translations" folder beside the program, where the Windows zip keeps it.
namespace RussianLanguage {

QStringList translationFolders(const QString &programDir);

// Makes Russian the default locale, and installs Qt's translation into the application (which
// keeps it) from the first folder that has it. Returns that folder, empty when none had it:
// Qt's own words then stay English.
QString install(const QString &programDir);

} // namespace RussianLanguage
