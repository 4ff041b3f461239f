/*
 * Makes Russian the default locale and installs Qt's own Russian translation from the first folder
 * that holds one.
 */
#include "russianlanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QStringList RussianLanguage::translationFolders(const QString &programDir)
{
    QStringList folders{QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    const QString beside = QDir(programDir).filePath(QStringLiteral("translations"));
    // The folder beside the program is added only when it isn't Qt's translations folder itself,
    // so the same folder is never tried twice.
    if (!folders.contains(beside))
        folders << beside;
    return folders;
}

QString RussianLanguage::install(const QString &programDir)
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QLocale::setDefault(russian);
    for (const QString &folder : translationFolders(programDir)) {
        auto *qtWords = new QTranslator(QCoreApplication::instance());
        if (qtWords->load(russian, QStringLiteral("qtbase"), QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(qtWords))
            return folder;
        // A translator that failed to load or install is freed before the next folder is tried;
        // the one installed stays, parented to the application.
        delete qtWords;
    }
    return {};
}
