/*
 * Tests the log writer: the byte format of a line, removal of CR LF pairs, and how append behaves
 * across instances, bursts, moved or removed files, concurrent processes, full disks, file modes
 * and unwritable paths. All tests share one temporary folder whose Log.txt init clears before each
 * test. Tests that could block or crash the runner, such as a file size limit, a second writer or
 * a FIFO, run the logging in a forked child whose exit status carries the result. messagesIn
 * strips and checks each line's stamp so tests compare messages only.
 */
#include "config/logfile.h"
#include "support/filebytes.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class LogFileTest : public QObject
{
    Q_OBJECT

private:
    // One folder for the whole test object; init empties it of Log.txt, so tests need not clean up
    // after themselves.
    QTemporaryDir m_dir;
    QString logPath() const { return m_dir.filePath(QStringLiteral("Log.txt")); }

    // The lines after their stamps, each checked whole: stamp, TAB, text, CR LF.
    static QStringList messagesIn(const QByteArray &bytes)
    {
        QStringList messages;
        for (const QByteArray &line : bytes.split('\n')) {
            if (line.isEmpty())
                continue;
            // The stamp is 21 characters, so the tab sits at index 21 and the text runs from 22 to
            // just before the CR; 23 bytes is an empty message. "05.03.16 14:09:07:045\tOK\r" is
            // 25 bytes and gives "OK". Any bad line replaces the whole result so the comparison
            // fails and shows it.
            if (!line.endsWith('\r') || line.size() < 23 || line[21] != '\t')
                return {QStringLiteral("torn: ") + QString::fromLatin1(line)};
            messages << QString::fromLatin1(line.mid(22, line.size() - 23));
        }
        return messages;
    }

    static QStringList numbered(const QString &prefix, int count)
    {
        QStringList lines;
        for (int i = 0; i < count; ++i)
            lines << prefix + QString::number(i);
        return lines;
    }

private Q_SLOTS:
    // Write permission is restored first so a read-only log from an earlier test can be removed;
    // rmdir clears a folder left in Log.txt's place. Each step does nothing when there is nothing
    // to clear.
    void init()
    {
        QFile::setPermissions(logPath(), QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(logPath());
        QDir(m_dir.path()).rmdir(QStringLiteral("Log.txt"));
    }

    // A full disk (here a file size limit, in a child) takes the part of the line that got in
    // back out: no torn line for the next one to run on from.
    void shouldWriteLineWholeOrNotAtAll()
    {
        // A complete earlier line that must survive byte for byte.
        const QByteArray before = "11.12.26 01:59:59:000\tprevious line\r\n";
        QVERIFY(writeBytes(logPath(), before));
        // The size limit is set in a child so the test process itself keeps writing freely.
        const pid_t pid = ::fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing
            // the child.
            std::signal(SIGXFSZ, SIG_IGN);
            // The limit leaves room for 11 more bytes, fewer than the 21-character stamp alone, so
            // the new line is cut off partway.
            const rlimit limit{rlim_t(before.size() + 11), rlim_t(before.size() + 11)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const bool appended =
                LogFile(logPath()).append(QStringLiteral("a line the disk has no room for"));
            ::_exit(appended ? 1 : 0);
        }
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        // The child exits 0 only if append reported failure; the file must then hold exactly the
        // earlier line, with the partial bytes taken back out.
        QCOMPARE(readBytes(logPath()), before);
    }

    void shouldFormatFileLine_data()
    {
        QTest::addColumn<QDateTime>("stamp");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("line");
        // 45 ms is written as "045", and the year as two digits.
        const QDateTime march(QDate(2016, 3, 5), QTime(14, 9, 7, 45));
        QTest::newRow("stamp fields")
            << march << "OK" << QByteArray("05.03.16 14:09:07:045\tOK\r\n");
        QTest::newRow("midnight") << QDateTime(QDate(2031, 12, 31), QTime(0, 0)) << "x"
                                  << QByteArray("31.12.31 00:00:00:000\tx\r\n");
        // Each Cyrillic letter becomes a single Windows-1251 byte.
        QTest::newRow("Cyrillic in Windows-1251")
            << march << QStringLiteral("Связь")
            << QByteArray("05.03.16 14:09:07:045\t\xD1\xE2\xFF\xE7\xFC\r\n");
        // formatLine leaves CR LF inside the message alone; removing them is removeCrLfPairs's
        // job.
        QTest::newRow("CR LF inside kept")
            << march << "a\r\nb" << QByteArray("05.03.16 14:09:07:045\ta\r\nb\r\n");
    }

    void shouldFormatFileLine()
    {
        QFETCH(QDateTime, stamp);
        QFETCH(QString, message);
        QFETCH(QByteArray, line);
        QCOMPARE(LogFile::formatLine(stamp, message), line);
    }

    void shouldRemoveCrLfPairsOnly_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pair in the middle, halves joined") << "first\r\nsecond"
                                                           << "firstsecond";
        QTest::newRow("lone LF at the end stays") << "text\n"
                                                  << "text\n";
        QTest::newRow("lone CR stays") << "a\rb"
                                       << "a\rb";
        QTest::newRow("LF CR is no pair") << "a\n\rb"
                                          << "a\n\rb";
        // Removing the middle pair of "\r\r\n\n" leaves "\r\n", which is removed in its turn,
        // leaving nothing.
        QTest::newRow("pairs that appear after a deletion go too") << "\r\r\n\n"
                                                                   << "";
        QTest::newRow("only pairs") << "\r\n\r\n"
                                    << "";
    }

    void shouldRemoveCrLfPairsOnly()
    {
        QFETCH(QString, message);
        QFETCH(QString, expected);
        QCOMPARE(LogFile::removeCrLfPairs(message), expected);
    }

    // Each instance appends after what is already there rather than truncating; split gives four
    // pieces, the last being the empty one after the final LF.
    void shouldAppendAcrossInstances()
    {
        QVERIFY(writeBytes(logPath(), "earlier run\r\n"));
        LogFile(logPath()).append(QStringLiteral("one"));
        LogFile(logPath()).append(QStringLiteral("two"));
        const QList<QByteArray> lines = readBytes(logPath()).split('\n');
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QByteArray("earlier run\r"));
        QVERIFY(lines[1].endsWith("\tone\r"));
        QVERIFY(lines[2].endsWith("\ttwo\r"));
    }

    // Kept open between lines: a burst opens the file once, not once a line. (The closes are
    // watched too: the system folds an event into the same one still unread before it.)
    void shouldOpenFileOnceForBurst()
    {
        // Non-blocking so the read loop ends once the queued events are drained.
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(m_dir.path()).constData(),
                                    IN_OPEN | IN_CLOSE_WRITE) >= 0);
        {
            // The block ends the LogFile's life, closing the file, before the events are read.
            LogFile file(logPath());
            for (const QString &line : numbered(QStringLiteral("line "), 100))
                QVERIFY(file.append(line));
        }
        int opens = 0;
        alignas(inotify_event) char buffer[64 * 1024];
        ssize_t got;
        while ((got = ::read(watch, buffer, sizeof buffer)) > 0) {
            for (char *at = buffer; at < buffer + got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                if ((event->mask & IN_OPEN) && event->len > 0 &&
                    QByteArray(event->name) == "Log.txt")
                    ++opens;
                // Each event is its header plus len bytes of name, so the next one starts there.
                at += sizeof(inotify_event) + event->len;
            }
        }
        ::close(watch);
        QCOMPARE(opens, 1);
        QCOMPARE(messagesIn(readBytes(logPath())), numbered(QStringLiteral("line "), 100));
    }

    // The path is what the operator opens: a log moved away or removed is let go of, and the
    // next line starts a new file there (owner-only, as every new log).
    void shouldStartNewFileWhenMovedOrRemoved_data()
    {
        QTest::addColumn<bool>("moved");
        QTest::newRow("moved away") << true;
        QTest::newRow("removed") << false;
    }

    // The old name is cleared first so a leftover from the other row cannot skew the check; after
    // the move, "before" must stay in Log.old and the new lines must go to a new file at the path,
    // created with mode 0600.
    void shouldStartNewFileWhenMovedOrRemoved()
    {
        QFETCH(bool, moved);
        const QString aside = m_dir.filePath(QStringLiteral("Log.old"));
        QFile::remove(aside);
        LogFile file(logPath());
        QVERIFY(file.append(QStringLiteral("before")));
        if (moved)
            QVERIFY(QFile::rename(logPath(), aside));
        else
            QVERIFY(QFile::remove(logPath()));
        QVERIFY(file.append(QStringLiteral("after")));
        QVERIFY(file.append(QStringLiteral("and on")));
        QCOMPARE(messagesIn(readBytes(logPath())), (QStringList{"after", "and on"}));
        if (moved)
            QCOMPARE(messagesIn(readBytes(aside)), QStringList{"before"});
        struct stat status
        {
        };
        QCOMPARE(::stat(QFile::encodeName(logPath()).constData(), &status), 0);
        QCOMPARE(int(status.st_mode & 07777), 0600);
    }

    // Two programs (two windows, or tavix-cli beside a window) writing one log at once: every
    // line whole, each writer's lines in its order.
    void shouldKeepLinesWholeWithTwoWriters()
    {
        // Both processes append at once with their own LogFile; the child reports failure if any
        // append failed, and messagesIn rejects any torn line.
        const int count = 2000;
        const pid_t pid = ::fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            LogFile child(logPath());
            bool all = true;
            for (const QString &line : numbered(QStringLiteral("child "), count))
                all = child.append(line) && all;
            ::_exit(all ? 0 : 1);
        }
        LogFile parent(logPath());
        for (const QString &line : numbered(QStringLiteral("parent "), count))
            QVERIFY(parent.append(line));
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        const QStringList messages = messagesIn(readBytes(logPath()));
        // Filtering by prefix keeps each writer's lines in file order, so each must match its own
        // numbered sequence.
        QCOMPARE(messages.size(), 2 * count);
        QCOMPARE(messages.filter(QRegularExpression(QStringLiteral("^parent "))),
                 numbered(QStringLiteral("parent "), count));
        QCOMPARE(messages.filter(QRegularExpression(QStringLiteral("^child "))),
                 numbered(QStringLiteral("child "), count));
    }

    void shouldCreateFileButWriteNothingForEmptyMessage()
    {
        // An empty message still creates the file but writes no stamp or line end.
        LogFile(logPath()).append(QString());
        QVERIFY(QFile::exists(logPath()));
        QCOMPARE(readBytes(logPath()), QByteArray());
    }

    // The log holds passwords typed into the settings: a new log is the owner's alone, and a log
    // someone opened up on purpose keeps its mode.
    void shouldKeepNewLogToOwner_data()
    {
        QTest::addColumn<int>("existingMode"); // -1: no file yet
        QTest::addColumn<int>("mode");
        QTest::newRow("new") << -1 << 0600;
        QTest::newRow("there, shared with the group") << 0640 << 0640;
    }

    // The existing file's mode is set with chmod, so the umask plays no part in it; a new file is
    // expected at 0600.
    void shouldKeepNewLogToOwner()
    {
        QFETCH(int, existingMode);
        QFETCH(int, mode);
        if (existingMode >= 0) {
            QVERIFY(writeBytes(logPath(), "earlier\r\n"));
            QCOMPARE(::chmod(QFile::encodeName(logPath()).constData(), mode_t(existingMode)), 0);
        }
        LogFile(logPath()).append(QStringLiteral("APN пароль: secret"));
        struct stat status
        {
        };
        QCOMPARE(::stat(QFile::encodeName(logPath()).constData(), &status), 0);
        QCOMPARE(int(status.st_mode & 07777), mode);
    }

    void shouldSayWhetherLineWasWritten()
    {
        QVERIFY(LogFile(logPath()).append(QStringLiteral("kept")));
        // A missing folder is not created, and append reports the line as not written.
        QVERIFY(!LogFile(m_dir.filePath(QStringLiteral("missing/Log.txt")))
                     .append(QStringLiteral("lost")));
    }

    // A line that cannot be written is lost without disturbing the caller, and why is said in
    // the operator's words.
    void shouldNotDisturbCallerWhenFileCannotBeWritten_data()
    {
        // The reasons are the exact Russian texts append hands back through its second argument.
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("why");
        QTest::newRow("Log.txt is a folder") << "folder" << "на месте файла папка";
        QTest::newRow("Log.txt read-only") << "read-only" << "нет прав на запись в файл или его папку";
        QTest::newRow("its folder is gone") << "no folder" << "папки файла нет";
    }

    void shouldNotDisturbCallerWhenFileCannotBeWritten()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, why);
        QString path = logPath();
        if (obstacle == QLatin1String("read-only")) {
            if (::geteuid() == 0)
                QSKIP("root writes read-only files");
            // The file's content is checked afterwards to show a refused write changed nothing.
            QVERIFY(writeBytes(logPath(), "kept\r\n"));
            QFile::setPermissions(logPath(), QFile::ReadOwner);
        } else if (obstacle == QLatin1String("folder")) {
            QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("Log.txt")));
        } else {
            path = m_dir.filePath(QStringLiteral("gone/Log.txt"));
        }
        QString said;
        QVERIFY(!LogFile(path).append(QStringLiteral("lost"), &said));
        QCOMPARE(said, why);
        if (obstacle == QLatin1String("read-only"))
            QCOMPARE(readBytes(logPath()), QByteArray("kept\r\n"));
    }

    void shouldNeverWaitForFifoAtPath_data()
    {
        QTest::addColumn<bool>("readerOpen");
        QTest::newRow("FIFO nobody reads") << false;
        QTest::newRow("FIFO with a reader") << true;
    }

    // A FIFO put where Log.txt belongs would hold the open until a reader came, and a reader
    // would get the lines: the line is lost at once, and why is said. The line is logged in a
    // child that an alarm ends if it waits.
    void shouldNeverWaitForFifoAtPath()
    {
        QFETCH(bool, readerOpen);
        const QByteArray path = QFile::encodeName(logPath());
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        // The reader opens non-blocking so the test itself does not wait for a writer.
        const int reader = readerOpen ? ::open(path.constData(), O_RDONLY | O_NONBLOCK) : -1;
        QVERIFY(!readerOpen || reader >= 0);
        const pid_t pid = ::fork();
        QVERIFY(pid >= 0);
        // The alarm kills a child stuck in open, which the parent then sees as no normal exit.
        if (pid == 0) {
            ::alarm(30);
            QString why;
            const bool appended = LogFile(logPath()).append(QStringLiteral("lost"), &why);
            const QString refused =
                QStringLiteral("это не обычный файл (канал, устройство или сокет)");
            ::_exit(!appended && why == refused ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        char taken[64];
        // A read that finds no data returns -1 or 0, so got <= 0 shows nothing reached the FIFO;
        // closing and unlinking come before the checks so a failure leaves no FIFO or descriptor
        // behind.
        const ssize_t got = reader >= 0 ? ::read(reader, taken, sizeof taken) : 0;
        if (reader >= 0)
            ::close(reader);
        ::unlink(path.constData());
        QVERIFY2(WIFEXITED(status), "the line waited for a reader of the FIFO");
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY(got <= 0); // nothing went into the FIFO
    }
};

QTEST_GUILESS_MAIN(LogFileTest)
#include "tst_logfile.moc"
