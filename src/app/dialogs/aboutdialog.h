#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QUrl;

// "Справка": the program's version, where its files are (the settings file with the parameter
// sets, the activity log, the backups), each with a button that opens its folder, and a short
// guide for the operator. Paths are shown as plain text, as they are on disk.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    struct Places
    {
        QString settingsFile; // TavixConfig.ini
        QString logFile;      // Log.txt
        QString backupFolder;
    };
    // Opens a folder in the system's file manager; false when that failed.
    using OpenFolder = std::function<bool(const QUrl &)>;

    AboutDialog(const Places &places, OpenFolder opener, QWidget *parent = nullptr);

    // The operator's short guide, as the dialog shows it.
    static QString howToUse();

private:
    void openFolder(const QString &folder, const QString &whatIsThere);

    OpenFolder m_openFolder;
};
