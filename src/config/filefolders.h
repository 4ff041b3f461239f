#pragma once

#include <QString>

// Where the program keeps TavixConfig.ini and Log.txt.
//
// Beside the program, as ever, when it runs from a folder of its own (build/, a copied folder):
// the files travel with it and the Windows version's files can be dropped in. An installed
// program keeps them in the user's folders of the XDG base directories instead: the settings
// in $XDG_CONFIG_HOME/tavix (else ~/.config/tavix), the log in $XDG_STATE_HOME/tavix (else
// ~/.local/state/tavix), since a shared program folder is nobody's to write in.
//
// On Windows the program runs from its unpacked zip, and that folder is the place as long as it
// can be written (tested by creating a file there: ACLs are no mode bits). A folder the user may
// not write in (C:\Program Files) sends the settings to %APPDATA%\tavix and the log and the
// backups to %LOCALAPPDATA%\tavix.

// Which system's rules choose; the choice is a pure function, so either can be tested anywhere.
enum class FolderRules { Xdg, Windows };

#ifdef Q_OS_WIN
inline constexpr FolderRules kSystemFolderRules = FolderRules::Windows;
#else
inline constexpr FolderRules kSystemFolderRules = FolderRules::Xdg;
#endif

// The program's folder as the choice sees it.
struct ProgramFolder
{
    QString path;
    bool writable = false;
    // A folder "bin" beside "share/applications/tavix-config.desktop": the layout a package or
    // cmake --install makes. Writable or not, such a folder is not ours to fill: root may
    // write everywhere, and /usr/bin must never receive a log. Never on Windows.
    bool installed = false;

    // Looks at the folder on disk.
    static ProgramFolder inspect(const QString &path);
};

// The environment values the choice reads; an unset variable is empty.
struct HomeEnvironment
{
    QString home;       // $HOME
    QString configHome; // $XDG_CONFIG_HOME
    QString stateHome;  // $XDG_STATE_HOME
    // The home folder in the user database, for a HOME that is unset or no absolute path.
    QString accountHome;
    QString dataHome; // $XDG_DATA_HOME
    // Windows: the roaming and the local application data folders (FOLDERID_RoamingAppData,
    // FOLDERID_LocalAppData, else %APPDATA% and %LOCALAPPDATA%).
    QString appData;
    QString localAppData;

    static HomeEnvironment current();
};

struct FileFolders
{
    QString settingsDir; // holds TavixConfig.ini
    QString logDir;      // holds Log.txt
    // Holds the automatic backups of the units' settings: "backups" beside the settings file
    // for a program in a folder of its own, $XDG_DATA_HOME/tavix/backups (else
    // ~/.local/share/tavix/backups) for an installed one.
    QString backupDir;
    // Said to the operator at the start, in Russian, when a user's folder the rules ask for is
    // unknown and the program's folder stands in for it; empty otherwise.
    QString note;

    bool operator==(const FileFolders &) const = default;
};

// The folders for a program in the folder given. An XDG variable counts only when it holds an
// absolute path (the base-directory rules call any other value invalid); else the folder under
// the home folder stands in. Without any home folder, which no real account lacks, the
// program's folder is all that is left. Windows: the same with the two application data folders,
// which count only as absolute paths ("C:\...", "\\server\...").
FileFolders chooseFileFolders(const ProgramFolder &program, const HomeEnvironment &environment,
                              FolderRules rules = kSystemFolderRules);

// Makes the folder and each missing parent with mode 0700, as the base-directory rules ask
// for the user's folders; a folder already there keeps its mode. On Windows no mode: the
// user's application data folders are private already. True when the folder exists afterwards.
bool makePrivateFolder(const QString &path);
