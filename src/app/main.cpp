#include "app/logcolors.h"
#include "app/russianlanguage.h"
#include "app/tavixapplication.h"
#include "app/terminationsignals.h"
#include "app/tform1.h"
#include "config/filefolders.h"

#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    TavixApplication app(argc, argv);
    StartOptions options;
    options.programDir = QCoreApplication::applicationDirPath();
    // Without it Qt's own buttons and menus stay English; the program works on.
    if (RussianLanguage::install(options.programDir).isEmpty())
        std::fprintf(
            stderr, "tavix-config: перевод Qt qtbase_ru.qm не найден (искали в: %s)\n",
            QFile::encodeName(
                RussianLanguage::translationFolders(options.programDir).join(QStringLiteral(", ")))
                .constData());
    const FileFolders folders =
        chooseFileFolders(ProgramFolder::inspect(options.programDir), HomeEnvironment::current());
    if (!folders.note.isEmpty())
        std::fprintf(stderr, "tavix-config: %s\n", folders.note.toLocal8Bit().constData());
    // Beside the program the folder is there already and keeps its mode. One that cannot be
    // made is said here and again in the window, at its first line that cannot be kept.
    for (const QString &folder : {folders.settingsDir, folders.logDir}) {
        if (!makePrivateFolder(folder))
            std::fprintf(stderr, "tavix-config: не удалось создать папку %s\n",
                         QFile::encodeName(folder).constData());
    }
    options.settingsDir = folders.settingsDir;
    options.logDir = folders.logDir;
    options.backupDir = folders.backupDir;
    // Among what the program keeps for itself, beside Log.txt: TavixConfig.ini is shared with
    // the Windows program.
    options.placementFile = QDir(folders.logDir).filePath(QStringLiteral("TavixWindow.ini"));
    options.arguments = QCoreApplication::arguments().mid(1);
    TForm1 form(options);
    // Said in the window as well: a window program on Windows has nobody reading its errors.
    if (!folders.note.isEmpty())
        form.activityLog().log(QStringLiteral("Внимание: ") + folders.note, LogColor::Red);
    const TerminationSignals closeOnSignal(form);
    form.show();
    return app.exec();
}
