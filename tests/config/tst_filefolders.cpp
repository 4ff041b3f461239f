/*
 * Tests how the program picks its settings, log and backup folders, how it inspects the program's
 * own folder, and how it creates private folders. The choice tests never look at the disk:
 * folderAt builds a ProgramFolder by hand, each row fills a HomeEnvironment, and chooseFileFolders
 * runs under FolderRules::Xdg or FolderRules::Windows. The inspect and makePrivateFolder tests
 * work on real QTemporaryDir trees and read modes back through modeOf. Tests using POSIX calls
 * (stat, umask, chmod, geteuid) are built only off Windows, while the Windows choice rows run on
 * every platform because the rules are chosen by argument.
 */
#include "config/filefolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Fixed paths the choice rows feed in and expect back; no folder at these paths is needed, since
// the choice tests pass them as plain strings.
const QString kProgram = QStringLiteral("/opt/tavix");
const QString kHome = QStringLiteral("/home/operator");

// How the program's folder looks to the choice.
enum class Place { Writable, ReadOnly, InstalledWritable, InstalledReadOnly };

// Sets the two flags from the enum so the choice is tested apart from the disk: Writable and
// InstalledWritable set writable, the two Installed values set installed, and ReadOnly leaves both
// false.
ProgramFolder folderAt(Place place)
{
    ProgramFolder folder;
    folder.path = kProgram;
    folder.writable = place == Place::Writable || place == Place::InstalledWritable;
    folder.installed = place == Place::InstalledWritable || place == Place::InstalledReadOnly;
    return folder;
}

#ifndef Q_OS_WIN
// Returns the permission bits, setuid, setgid and sticky included, so tests can compare with octal
// modes such as 0700; a path that stat cannot read gives -1, which no expected mode equals.
int modeOf(const QString &path)
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}
#endif

} // namespace

// Registers the enum with the meta-type system so QTest::addColumn<Place> and QFETCH can carry it
// through the data table.
Q_DECLARE_METATYPE(Place)

class FileFoldersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows pair environment inputs (home, configHome, stateHome, accountHome) with the expected
    // settings and log folders; accountHome stands for the account's home, used when HOME is of no
    // use.
    void shouldChooseFolders_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("configHome");
        QTest::addColumn<QString>("stateHome");
        QTest::addColumn<QString>("accountHome");
        QTest::addColumn<QString>("settingsDir");
        QTest::addColumn<QString>("logDir");

        // A null QString (unset) stands for an absent variable, while the rows that pass "" test a
        // variable that is set but empty.
        const QString config = kHome + "/.config/tavix";
        const QString state = kHome + "/.local/state/tavix";
        const QString unset;
        const QString account = QStringLiteral("/var/lib/operator");

        // Beside the program
        QTest::newRow("writable folder")
            << Place::Writable << kHome << unset << unset << account << kProgram << kProgram;
        // A writable program folder wins even over set XDG variables: both folders stay beside the
        // program.
        QTest::newRow("writable folder, XDG variables set")
            << Place::Writable << kHome << "/x/config"
            << "/x/state" << account << kProgram << kProgram;
        // With a writable program folder no home is needed at all, so both folders still come out
        // as kProgram.
        QTest::newRow("writable folder, no home at all")
            << Place::Writable << unset << unset << unset << unset << kProgram << kProgram;

        // The user's folders
        QTest::newRow("read-only folder")
            << Place::ReadOnly << kHome << unset << unset << account << config << state;
        // The installed layout sends the folders to the user's XDG places even when the program
        // folder is writable, so installed outweighs writable.
        QTest::newRow("installed layout, writable (root)")
            << Place::InstalledWritable << kHome << unset << unset << account << config << state;
        QTest::newRow("installed layout, read-only")
            << Place::InstalledReadOnly << kHome << unset << unset << account << config << state;
        // Each XDG base gets the program's folder name appended, e.g. "/x/config" gives
        // "/x/config/tavix".
        QTest::newRow("XDG variables set") << Place::InstalledReadOnly << kHome << "/x/config"
                                           << "/x/state" << account << "/x/config/tavix"
                                           << "/x/state/tavix";
        // When both XDG variables are absolute, neither HOME nor the account's home is needed to
        // find the folders.
        QTest::newRow("XDG variables set, no home needed")
            << Place::ReadOnly << unset << "/x/config"
            << "/x/state" << unset << "/x/config/tavix"
            << "/x/state/tavix";
        // Untidy values are expected cleaned: doubled and trailing slashes dropped and "./" and
        // "../" resolved, so "/x/./state/../state" gives "/x/state/tavix".
        QTest::newRow("XDG variables untidy")
            << Place::ReadOnly << kHome << "/x//config/"
            << "/x/./state/../state" << account << "/x/config/tavix"
            << "/x/state/tavix";
        // Empty, relative and "~"-prefixed values are all expected to count as unset and fall back
        // to kHome's folders; "~" is not expanded.
        QTest::newRow("XDG variables empty") << Place::ReadOnly << kHome << ""
                                             << "" << account << config << state;
        QTest::newRow("XDG variables relative") << Place::ReadOnly << kHome << "config"
                                                << "./state" << account << config << state;
        QTest::newRow("XDG variables home-relative")
            << Place::ReadOnly << kHome << "~/.config"
            << "~/.local/state" << account << config << state;
        // The two variables are used independently: one set and one unset mixes an XDG folder with
        // a home fallback.
        QTest::newRow("only the settings' variable set")
            << Place::ReadOnly << kHome << "/x/config" << unset << account << "/x/config/tavix"
            << state;
        QTest::newRow("only the log's variable set")
            << Place::ReadOnly << kHome << unset << "/x/state" << account << config
            << "/x/state/tavix";

        // The home folder the fallbacks hang from
        QTest::newRow("HOME with a slash at the end")
            << Place::ReadOnly << kHome + "/" << unset << unset << account << config << state;
        // With HOME unset the fallbacks hang from the account's home, e.g.
        // "/var/lib/operator/.config/tavix".
        QTest::newRow("HOME unset: the account's home")
            << Place::ReadOnly << unset << unset << unset << account << account + "/.config/tavix"
            << account + "/.local/state/tavix";
        // A relative HOME is treated like an unset one and the account's home takes over.
        QTest::newRow("HOME relative: the account's home")
            << Place::ReadOnly << "operator" << unset << unset << account
            << account + "/.config/tavix" << account + "/.local/state/tavix";
        // Without any usable home a read-only program folder still stands in for both folders, and
        // the note must say so.
        QTest::newRow("no home at all: the program's folder")
            << Place::ReadOnly << unset << unset << unset << unset << kProgram << kProgram;
        // An account home of "relative" is not absolute, so it counts as no home: the log falls to
        // kProgram while settings still come from XDG.
        QTest::newRow("no home at all, the settings' variable set")
            << Place::ReadOnly << unset << "/x/config" << unset << "relative"
            << "/x/config/tavix" << kProgram;
    }

    // Runs each row through chooseFileFolders with the XDG rules and checks both folders and
    // whether a note was produced.
    void shouldChooseFolders()
    {
        QFETCH(Place, place);
        QFETCH(QString, home);
        QFETCH(QString, configHome);
        QFETCH(QString, stateHome);
        QFETCH(QString, accountHome);
        QFETCH(QString, settingsDir);
        QFETCH(QString, logDir);

        HomeEnvironment environment;
        environment.home = home;
        environment.configHome = configHome;
        environment.stateHome = stateHome;
        environment.accountHome = accountHome;
        const FileFolders folders =
            chooseFileFolders(folderAt(place), environment, FolderRules::Xdg);
        QCOMPARE(folders.settingsDir, settingsDir);
        QCOMPARE(folders.logDir, logDir);
        // The program's folder standing in for a user's folder is said; nothing else is. The
        // data folder is never set here, so without a home the backups' folder is missing.
        const bool homeless = !home.startsWith(u'/') && !accountHome.startsWith(u'/');
        // Homeless means neither HOME nor the account's home is absolute; a note is expected only
        // then and only off a writable folder, e.g. "XDG variables set, no home needed" (ReadOnly,
        // both homes unset) expects a note, while "writable folder, no home at all" expects none.
        const bool standsIn = place != Place::Writable && homeless;
        QCOMPARE(!folders.note.isEmpty(), standsIn);
    }

    // Inputs come with backslashes, while the expected folders use forward slashes; note holds the
    // variable name(s) the note must mention, or is null when no note is expected.
    void shouldChooseWindowsFolders_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("appData");
        QTest::addColumn<QString>("localAppData");
        QTest::addColumn<QString>("settingsDir");
        QTest::addColumn<QString>("logDir");
        QTest::addColumn<QString>("backupDir");
        QTest::addColumn<QString>("note");

        // zip is the program's folder; settings are expected under the roaming folder and logs
        // under the local one, each with "tavix" appended.
        const QString zip = QStringLiteral("C:/Users/op/Desktop/tavix");
        const QString roaming = QStringLiteral("C:\\Users\\op\\AppData\\Roaming");
        const QString local = QStringLiteral("C:\\Users\\op\\AppData\\Local");
        const QString settings = QStringLiteral("C:/Users/op/AppData/Roaming/tavix");
        const QString logs = QStringLiteral("C:/Users/op/AppData/Local/tavix");
        const QString none;

        // The unpacked zip: everything beside the program
        QTest::newRow("writable folder")
            << true << roaming << local << zip << zip << zip + "/backups" << none;
        // A writable program folder needs neither application data folder, so missing ones bring
        // no note.
        QTest::newRow("writable folder, no application data folders")
            << true << none << none << zip << zip << zip + "/backups" << none;

        // A folder the user may not write in (Program Files)
        QTest::newRow("read-only folder")
            << false << roaming << local << settings << logs << logs + "/backups" << none;
        // Forward-slash input gives the same folders as backslash input.
        QTest::newRow("folders with forward slashes")
            << false << "C:/Users/op/AppData/Roaming"
            << "C:/Users/op/AppData/Local" << settings << logs << logs + "/backups" << none;
        // A trailing separator is dropped before "tavix" is appended.
        QTest::newRow("folders with a separator at the end")
            << false << roaming + "\\" << local + "\\" << settings << logs << logs + "/backups"
            << none;
        // A UNC share keeps its leading double slash once converted: "\\\\server\\profiles\\op"
        // gives "//server/profiles/op/tavix".
        QTest::newRow("roaming profile on a share")
            << false << "\\\\server\\profiles\\op" << local << "//server/profiles/op/tavix" << logs
            << logs + "/backups" << none;

        // A folder that is not known: the program's folder stands in, and that is said
        QTest::newRow("no %APPDATA%") << false << none << local << zip << logs << logs + "/backups"
                                      << "%APPDATA%";
        // Only the missing variable's folder falls back to zip; backups follow the log folder in
        // every Windows row, so they fall back with it.
        QTest::newRow("no %LOCALAPPDATA%")
            << false << roaming << none << settings << zip << zip + "/backups"
            << "%LOCALAPPDATA%";
        // With both missing the note names both, joined by the Russian word "и"; the check only
        // looks for this text followed by a colon.
        QTest::newRow("neither") << false << none << none << zip << zip << zip + "/backups"
                                 << "%APPDATA% и %LOCALAPPDATA%";
        // Relative, drive-relative ("C:AppData") and POSIX paths are all rejected as not absolute
        // Windows paths, so both fall back to zip with a note.
        QTest::newRow("relative folders") << false << "AppData\\Roaming"
                                          << "AppData\\Local" << zip << zip << zip + "/backups"
                                          << "%APPDATA% и %LOCALAPPDATA%";
        QTest::newRow("folders relative to a drive") << false << "C:AppData"
                                                     << "C:Local" << zip << zip << zip + "/backups"
                                                     << "%APPDATA% и %LOCALAPPDATA%";
        QTest::newRow("POSIX paths") << false << "/home/op/.config"
                                     << "/home/op/.local" << zip << zip << zip + "/backups"
                                     << "%APPDATA% и %LOCALAPPDATA%";
    }

    // The program folder is built by hand with installed left at its default; only writable
    // varies.
    void shouldChooseWindowsFolders()
    {
        QFETCH(bool, writable);
        QFETCH(QString, appData);
        QFETCH(QString, localAppData);
        QFETCH(QString, settingsDir);
        QFETCH(QString, logDir);
        QFETCH(QString, backupDir);
        QFETCH(QString, note);

        ProgramFolder program;
        program.path = QStringLiteral("C:/Users/op/Desktop/tavix");
        program.writable = writable;
        HomeEnvironment environment;
        // The XDG values play no part on Windows.
        environment.home = kHome;
        environment.configHome = QStringLiteral("/x/config");
        environment.appData = appData;
        environment.localAppData = localAppData;
        // kHome and "/x/config" are set so that any use of them would show up as a wrong folder.
        const FileFolders folders = chooseFileFolders(program, environment, FolderRules::Windows);
        QCOMPARE(folders.settingsDir, settingsDir);
        QCOMPARE(folders.logDir, logDir);
        QCOMPARE(folders.backupDir, backupDir);
        // A row without a note demands an exactly null note; otherwise the note must name the
        // variable and the folder standing in for it, and its text is shown if the check fails.
        if (note.isEmpty()) {
            QCOMPARE(folders.note, QString());
        } else {
            QVERIFY2(folders.note.contains(note + u':'), qPrintable(folders.note));
            QVERIFY2(folders.note.contains(program.path), qPrintable(folders.note));
        }
    }

    // Backups sit beside the program in a writable folder; otherwise under XDG_DATA_HOME/tavix, or
    // kHome/.local/share/tavix when that variable is empty or relative.
    void shouldKeepBackupsBesideSettingsOrInDataFolder_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<QString>("dataHome");
        QTest::addColumn<QString>("backupDir");
        QTest::newRow("a folder of its own")
            << Place::Writable << "/x/data" << kProgram + "/backups";
        QTest::newRow("installed, XDG_DATA_HOME set") << Place::InstalledReadOnly << "/x/data"
                                                      << "/x/data/tavix/backups";
        QTest::newRow("installed, XDG_DATA_HOME unset")
            << Place::InstalledWritable << "" << kHome + "/.local/share/tavix/backups";
        QTest::newRow("read-only, XDG_DATA_HOME relative")
            << Place::ReadOnly << "data" << kHome + "/.local/share/tavix/backups";
    }

    // Only dataHome and HOME are set, so the backup folder here depends on the data variable
    // alone.
    void shouldKeepBackupsBesideSettingsOrInDataFolder()
    {
        QFETCH(Place, place);
        QFETCH(QString, dataHome);
        QFETCH(QString, backupDir);
        HomeEnvironment environment;
        environment.home = kHome;
        environment.dataHome = dataHome;
        QCOMPARE(chooseFileFolders(folderAt(place), environment, FolderRules::Xdg).backupDir,
                 backupDir);
    }

#ifndef Q_OS_WIN
    // Paths are relative to a temporary root; a row expects installed only when the program sits
    // in a "bin" folder whose sibling share/applications holds a regular file named
    // tavix-config.desktop.
    void shouldRecogniseInstalledLayout_data()
    {
        QTest::addColumn<QString>("programDir");
        QTest::addColumn<QString>("desktopEntry");
        QTest::addColumn<bool>("entryIsFolder");
        QTest::addColumn<bool>("installed");

        const QString entry = QStringLiteral("share/applications/tavix-config.desktop");
        QTest::newRow("bin beside our desktop entry") << "usr/bin"
                                                      << "usr/" + entry << false << true;
        QTest::newRow("bin without a desktop entry") << "usr/bin" << QString() << false << false;
        QTest::newRow("another program's desktop entry")
            << "usr/bin"
            << "usr/share/applications/other.desktop" << false << false;
        QTest::newRow("desktop entry in another tree") << "usr/bin"
                                                       << "opt/" + entry << false << false;
        QTest::newRow("a folder in the entry's place") << "usr/bin"
                                                       << "usr/" + entry << true << false;
        // The same entry beside a folder named "build" is not enough, so the program folder's own
        // name matters.
        QTest::newRow("build folder beside the entry") << "usr/build"
                                                       << "usr/" + entry << false << false;
    }

    // Builds the tree in a fresh temporary root: the program folder first, then either a folder or
    // an empty file at the entry's place, after creating its parent folders.
    void shouldRecogniseInstalledLayout()
    {
        QFETCH(QString, programDir);
        QFETCH(QString, desktopEntry);
        QFETCH(bool, entryIsFolder);
        QFETCH(bool, installed);

        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(programDir));
        if (!desktopEntry.isEmpty()) {
            const QString entryPath = root.filePath(desktopEntry);
            if (entryIsFolder) {
                QVERIFY(QDir().mkpath(entryPath));
            } else {
                QVERIFY(QDir().mkpath(QFileInfo(entryPath).path()));
                QFile file(entryPath);
                QVERIFY(file.open(QIODevice::WriteOnly));
            }
        }
        const ProgramFolder folder = ProgramFolder::inspect(root.filePath(programDir));
        QCOMPARE(folder.installed, installed);
        // The temporary tree belongs to the user running the test, so every row also expects a
        // writable folder.
        QVERIFY(folder.writable);
    }

#endif

    // An existing temporary folder is writable and a missing one is not; the listing includes
    // hidden entries so even a dot-named leftover would fail the check.
    void shouldSeeWhetherFolderCanBeWritten()
    {
        QTemporaryDir root;
        QCOMPARE(ProgramFolder::inspect(root.path()).writable, true);
        QCOMPARE(ProgramFolder::inspect(root.filePath(QStringLiteral("missing"))).writable, false);
        // The look leaves nothing behind.
        QCOMPARE(
            QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
    }

#ifndef Q_OS_WIN
    // Runs as a normal user only; permissions are put back before the comparison so a failing
    // check still leaves a folder QTemporaryDir can delete.
    void shouldSeeFolderNobodyCanWrite()
    {
        QTemporaryDir root;
        if (::geteuid() == 0)
            QSKIP("root writes into any folder, whatever its mode");
        QVERIFY(QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::ExeOwner));
        const bool writable = ProgramFolder::inspect(root.path()).writable;
        QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(writable, false);
    }

    // The umask 0277 would strip even the owner's write bit (a plain mkdir with 0777 would give
    // 0500), so 0700 on each new level shows the mode is set by makePrivateFolder itself; home
    // keeping 0755 shows existing parents are left untouched.
    void shouldMakeMissingFoldersOwnerOnly()
    {
        QTemporaryDir root;
        const QString home = root.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkdir(home));
        QVERIFY(QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadGroup | QFile::ExeGroup |
                                                QFile::ReadOther | QFile::ExeOther));
        // The old umask is restored before any check so a failure cannot leave it changed for
        // later tests.
        const mode_t mask = ::umask(0077 | 0200);
        const bool made = makePrivateFolder(home + "/.local/state/tavix");
        ::umask(mask);

        QVERIFY(made);
        QCOMPARE(modeOf(home + "/.local"), 0700);
        QCOMPARE(modeOf(home + "/.local/state"), 0700);
        QCOMPARE(modeOf(home + "/.local/state/tavix"), 0700);
        QCOMPARE(modeOf(home), 0755);
    }

    // An existing folder at 0750 is accepted as it is, and its mode is not narrowed to 0700.
    void shouldLeaveExistingFolderAlone()
    {
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("tavix"));
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0750) == 0);
        QVERIFY(makePrivateFolder(folder));
        QCOMPARE(modeOf(folder), 0750);
    }

    // A regular file where the folder should be fails, and so does a path beneath that file.
    void shouldFailWhereFileStands()
    {
        QTemporaryDir root;
        const QString file = root.filePath(QStringLiteral("tavix"));
        QFile(file).open(QIODevice::WriteOnly);
        QVERIFY(!makePrivateFolder(file));
        QVERIFY(!makePrivateFolder(file + "/inner"));
    }
#endif
};

QTEST_GUILESS_MAIN(FileFoldersTest)
#include "tst_filefolders.moc"
