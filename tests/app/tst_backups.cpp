/*
 * Tests that each Connect leaves a backup of the unit's settings in the session's "backups"
 * folder. The backup file is named after the unit and the session clock, and a later Connect adds
 * another file beside it. A Connect still completes when the backup cannot be saved, and a failed
 * read leaves no backup. The Session fixture drives the form against a simulated unit on "line".
 */
#include "app/tavixapplication.h"
#include "config/cp1251.h"
#include "protocol/protocolkeys.h"
#include "support/session.h"
#include "support/widgetbyname.h"
#include "support/windowprobes.h"
#include "unit/unitbackup.h"
#include "unitstate.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>

namespace {

QStringList backupsIn(const Session &s)
{
    // Names are sorted, and hidden files are included, so that every file written is seen.
    return QDir(s.dir.filePath(QStringLiteral("backups")))
        .entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class BackupsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Restores one override cursor after each test, so a test that stops partway leaves no busy
    // cursor to the next one.
    void cleanup() { QApplication::restoreOverrideCursor(); }

    void shouldKeepWhatUnitHeldAtEveryConnect()
    {
        Session s;
        s.now = QDateTime(QDate(2026, 12, 10), QTime(9, 30, 0));
        s.start(Session::quickOptions(false), QStringLiteral("line"));
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        QVERIFY(s.form->portConnected());

        // The name is 1047, then s.now as yyyyMMdd, then HHmmss.
        QCOMPARE(backupsIn(s), QStringList{"1047_20261210_093000.ini"});
        const QString path = s.dir.filePath(QStringLiteral("backups/1047_20261210_093000.ini"));
        QString why;
        const std::optional<UnitSnapshot> kept = UnitBackup::read(path, &why);
        QVERIFY2(kept, qPrintable(why));
        const UnitState unit;
        for (int key = 0; key < Protocol::KeyCount; ++key) {
            // The date key is left out; all other keys must equal a fresh UnitState, which is what
            // the simulated unit held.
            if (key != Protocol::date)
                QCOMPARE(kept->values[key], unit.value(key));
        }
        // The backup's time is taken from the session clock, not from the system clock.
        QCOMPARE(kept->taken, s.now);
        // Said in the file only: the pane's lines of a Connect stay as they are.
        QCOMPARE(s.log(), (QStringList{"Соединение по СОМ - порту установлено",
                                       "Считывание настроек...", "Считывание настроек завершено"}));
        // The backup's path is written to Log.txt in its native form and in CP1251, and it is not
        // added to the pane.
        QVERIFY(s.logFile().contains(
            Cp1251::fromUnicode(QStringLiteral("\tРезервная копия настроек прибора: ") +
                                QDir::toNativeSeparators(path) +
                                QStringLiteral("\r\n"))));

        // The next Connect keeps a second one beside it; the first stays as it was.
        const QByteArray first = readBytes(path);
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button14"), Qt::LeftButton);
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        QCOMPARE(backupsIn(s),
                 (QStringList{"1047_20261210_093000-2.ini", "1047_20261210_093000.ini"}));
        QCOMPARE(readBytes(path), first);
    }

    void shouldConnectAllTheSameWhenBackupCannotBeSaved()
    {
        Session s;
        // A plain file named "backups" means the folder cannot be created.
        writeBytes(s.dir.filePath(QStringLiteral("backups")), "a file, not a folder");
        s.start(Session::quickOptions(false), QStringLiteral("line"));
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);

        const QStringList log = s.log();
        // The warning about the backup comes fourth, after the three usual lines of a Connect.
        QCOMPARE(log.size(), 4);
        QCOMPARE(log[2], QStringLiteral("Считывание настроек завершено"));
        QVERIFY2(log[3].startsWith(
                     QStringLiteral("Не удалось сохранить резервную копию настроек прибора: ")),
                 qPrintable(log[3]));
        QVERIFY(log[3].contains(s.dir.filePath(QStringLiteral("backups"))));
        QVERIFY(s.form->portConnected());
        QVERIFY(widget<QPushButton>(*s.form, "Button14")->isEnabled());
        for (const QPushButton *button : operationButtons(*s.form))
            QVERIFY(button->isEnabled());
        // The plain file in the folder's place is left untouched.
        QCOMPARE(readBytes(s.dir.filePath(QStringLiteral("backups"))),
                 QByteArray("a file, not a folder"));
    }

    void shouldKeepNothingWhenReadFails()
    {
        Session s;
        SimOptions options = Session::quickOptions(false);
        // With silentAfter set to 0, the Connect ends without a connection, so nothing is backed
        // up.
        options.unitOptions.silentAfter = 0;
        s.start(options, QStringLiteral("line"));
        QTest::mouseClick(widget<QPushButton>(*s.form, "Button12"), Qt::LeftButton);
        QVERIFY(!s.form->portConnected());
        QVERIFY(backupsIn(s).isEmpty());
    }
};

int main(int argc, char **argv)
{
    // TavixApplication is constructed here in place of QTEST_MAIN's application, and the tests run
    // inside it.
    TavixApplication app(argc, argv);
    BackupsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_backups.moc"
