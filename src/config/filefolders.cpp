#include "filefolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <QTemporaryFile>

#include <windows.h>
// The known folders' ids defined here, not looked for in a library: initguid.h first.
#include <initguid.h>
#include <knownfolders.h>
#include <shlobj.h>
#else
#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QString kFolderName = QStringLiteral("tavix");
const QString kDesktopEntry = QStringLiteral("../share/applications/tavix-config.desktop");

bool isAbsolute(const QString &path)
{
    return path.startsWith(u'/');
}

// "C:\..." or "C:/...", or a share "\\server\...": a path that does not hang from the
// current drive or folder.
bool isWindowsAbsolute(const QString &path)
{
    const bool drive = path.size() >= 3 && path[0].isLetter() && path[0].unicode() < 0x80 &&
                       path[1] == u':' && (path[2] == u'\\' || path[2] == u'/');
    const bool share = path.size() >= 3 && (path[0] == u'\\' || path[0] == u'/') &&
                       (path[1] == u'\\' || path[1] == u'/') && path[2] != u'\\' && path[2] != u'/';
    return drive || share;
}

// A Windows path as Qt writes it, with forward slashes, tidied.
QString windowsFolder(const QString &path)
{
    QString forward = path;
    forward.replace(u'\\', u'/');
    // A share's leading "//" is kept by hand: cleanPath keeps it only where it runs on Windows.
    if (forward.startsWith(QStringLiteral("//")))
        return QStringLiteral("//") + QDir::cleanPath(forward.mid(2));
    return QDir::cleanPath(forward);
}

FileFolders chooseWindowsFolders(const QString &programDir, const HomeEnvironment &environment)
{
    const bool roaming = isWindowsAbsolute(environment.appData);
    const bool local = isWindowsAbsolute(environment.localAppData);
    FileFolders folders{
        roaming ? windowsFolder(environment.appData) + u'/' + kFolderName : programDir,
        local ? windowsFolder(environment.localAppData) + u'/' + kFolderName : programDir,
        (local ? windowsFolder(environment.localAppData) + u'/' + kFolderName : programDir) +
            QStringLiteral("/backups"),
        {},
    };
    if (!roaming && !local)
        folders.note = QStringLiteral("не найдены папки пользователя %APPDATA% и %LOCALAPPDATA%: "
                                      "вместо них используется папка программы %1")
                           .arg(programDir);
    else if (!roaming || !local)
        folders.note =
            QStringLiteral("не найдена папка пользователя %1: вместо неё используется "
                           "папка программы %2")
                .arg(roaming ? QStringLiteral("%LOCALAPPDATA%") : QStringLiteral("%APPDATA%"),
                     programDir);
    return folders;
}

// The home folder the fallbacks hang from; empty when there is none.
QString homeFolder(const HomeEnvironment &environment)
{
    if (isAbsolute(environment.home))
        return QDir::cleanPath(environment.home);
    if (isAbsolute(environment.accountHome))
        return QDir::cleanPath(environment.accountHome);
    return {};
}

// The base folder a variable names, else the fallback under the home folder; empty when
// neither is known.
QString baseFolder(const QString &variable, const QString &home, const QString &underHome)
{
    if (isAbsolute(variable))
        return QDir::cleanPath(variable);
    if (home.isEmpty())
        return {};
    return QDir::cleanPath(home + u'/' + underHome);
}

QString ourFolderIn(const QString &base, const QString &programDir)
{
    return base.isEmpty() ? programDir : QDir::cleanPath(base + u'/' + kFolderName);
}

} // namespace

#ifdef Q_OS_WIN

namespace {

// A known folder's path, else the environment variable's value; empty when neither is there.
QString knownFolder(REFKNOWNFOLDERID id, const char *variable)
{
    PWSTR path = nullptr;
    QString folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path)
        folder = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    ::CoTaskMemFree(path);
    if (folder.isEmpty())
        folder = QDir::fromNativeSeparators(qEnvironmentVariable(variable));
    return folder;
}

} // namespace

ProgramFolder ProgramFolder::inspect(const QString &path)
{
    ProgramFolder folder;
    folder.path = path;
    // Whether a file may be made there, found by making one: the folder's ACL, a read-only
    // medium or a share decide, and no attribute tells all of them. The file is removed when
    // the object goes.
    QTemporaryFile probe(QDir(path).filePath(QStringLiteral("tavix-write-test-XXXXXX.tmp")));
    folder.writable = QFileInfo(path).isDir() && probe.open();
    return folder;
}

HomeEnvironment HomeEnvironment::current()
{
    HomeEnvironment environment;
    environment.appData = knownFolder(FOLDERID_RoamingAppData, "APPDATA");
    environment.localAppData = knownFolder(FOLDERID_LocalAppData, "LOCALAPPDATA");
    return environment;
}

#else

ProgramFolder ProgramFolder::inspect(const QString &path)
{
    ProgramFolder folder;
    folder.path = path;
    const QByteArray name = QFile::encodeName(path);
    folder.writable = ::access(name.constData(), W_OK) == 0;
    folder.installed = QFileInfo(path).fileName() == QStringLiteral("bin") &&
                       QFileInfo(QDir(path).filePath(kDesktopEntry)).isFile();
    return folder;
}

HomeEnvironment HomeEnvironment::current()
{
    HomeEnvironment environment;
    environment.home = qEnvironmentVariable("HOME");
    environment.configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    environment.stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    environment.dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // Called once at start, before any thread of ours asks the user database.
    if (const passwd *account = ::getpwuid(::geteuid()); account && account->pw_dir)
        environment.accountHome = QFile::decodeName(account->pw_dir);
    return environment;
}

#endif

FileFolders chooseFileFolders(const ProgramFolder &program, const HomeEnvironment &environment,
                              FolderRules rules)
{
    const QString backups = QStringLiteral("/backups");
    if (program.writable && !program.installed)
        return {program.path, program.path, program.path + backups, {}};
    if (rules == FolderRules::Windows)
        return chooseWindowsFolders(program.path, environment);
    const QString home = homeFolder(environment);
    FileFolders folders{
        ourFolderIn(baseFolder(environment.configHome, home, QStringLiteral(".config")),
                    program.path),
        ourFolderIn(baseFolder(environment.stateHome, home, QStringLiteral(".local/state")),
                    program.path),
        ourFolderIn(baseFolder(environment.dataHome, home, QStringLiteral(".local/share")),
                    program.path) +
            backups,
        {},
    };
    if (home.isEmpty() && (!isAbsolute(environment.configHome) ||
                           !isAbsolute(environment.stateHome) || !isAbsolute(environment.dataHome)))
        folders.note = QStringLiteral("не найдена домашняя папка пользователя: вместо неё "
                                      "используется папка программы %1")
                           .arg(program.path);
    return folders;
}

bool makePrivateFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
#ifdef Q_OS_WIN
    return QDir().mkpath(path) && QFileInfo(path).isDir();
#else
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    // From the root down, so each missing parent is made by us, owner-only.
    qsizetype at = 0;
    while (true) {
        at = clean.indexOf(u'/', at + 1);
        const QString step = at < 0 ? clean : clean.left(at);
        const QByteArray name = QFile::encodeName(step);
        if (::mkdir(name.constData(), 0700) == 0) {
            // The mask may have taken the owner's bits; a folder we made is exactly 0700.
            if (::chmod(name.constData(), 0700) != 0)
                return false;
        } else if (errno != EEXIST) {
            return false;
        }
        if (at < 0)
            break;
    }
    return QFileInfo(clean).isDir();
#endif
}
