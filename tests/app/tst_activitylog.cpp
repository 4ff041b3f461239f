/*
 * Tests the activity log: each line goes to the pane on the form, with a stamp and a colour, and
 * to Log.txt in the fixture's folder. The helpers strip the two kinds of stamp so that the rest of
 * each line can be compared. PaintCounter counts the pane's repaints during a burst of lines. The
 * tests cover a lost Log.txt (moved, removed, a folder, or a FIFO in its place), the countdown
 * line that replaces itself in the pane, and a log file appended to across two runs.
 */
#include "app/logcolors.h"
#include "support/formfixture.h"
#include "support/widgetbyname.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList paneLines(const TForm1 &form)
{
    // Splitting on '\n' makes a line of its own of each line break, including one inside a
    // message.
    return widget<QTextEdit>(form, "LogRichEdit")->toPlainText().split(u'\n');
}

QColor lastLineColor(const TForm1 &form)
{
    const QTextBlock last = widget<QTextEdit>(form, "LogRichEdit")->document()->lastBlock();
    // The colour of the first fragment stands for the whole line, since each line is given a
    // single colour.
    return last.begin().fragment().charFormat().foreground().color();
}

// A pane stamp is "hh:mm:ss" and two spaces, 10 characters, which is why the pane helpers cut at
// 10.
const QRegularExpression kPaneStamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d  "));
const QRegularExpression
    kFileStamp(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3}\\t"));

QStringList numbered(const QString &prefix, int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << prefix + QString::number(i);
    return lines;
}

// The pane's lines after their stamps, without the pane's empty first line.
QStringList paneMessages(const TForm1 &form)
{
    // mid(1) drops the empty first line, and each mid(10) drops a pane stamp.
    QStringList messages = paneLines(form).mid(1);
    for (QString &line : messages)
        line = line.mid(10);
    return messages;
}

// Log.txt's lines after their stamps, each checked whole: stamp, TAB, text, CR LF.
QStringList fileMessages(const QString &path)
{
    QStringList messages;
    // Splitting on '\n' leaves each line ending in '\r' and leaves an empty piece after the last
    // CR LF, which is skipped.
    for (const QByteArray &line : readBytes(path).split('\n')) {
        if (line.isEmpty())
            continue;
        if (!line.endsWith('\r') || !kFileStamp.match(QString::fromLatin1(line)).hasMatch())
            return {QStringLiteral("torn: ") + QString::fromLatin1(line)};
        messages << QString::fromLatin1(line.mid(22, line.size() - 23));
    }
    return messages;
}

// Counts the paints of a widget.
class PaintCounter : public QObject
{
public:
    // The filter stays installed for the counter's lifetime, so the counter must be created only
    // once the counting should start.
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets every paint through, so counting does not change what is drawn.
        return false;
    }
};

} // namespace

class ActivityLogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shouldWriteLineToPaneAndFile_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("pane"); // pane lines after the stamp
        QTest::addColumn<QByteArray>("file");  // file bytes after the stamp and TAB

        QTest::newRow("plain") << "Считывание настроек..." << QStringList{"Считывание настроек..."}
                               << QByteArray("\xD1\xF7\xE8\xF2\xFB\xE2\xE0\xED\xE8\xE5 "
                                             "\xED\xE0\xF1\xF2\xF0\xEE\xE5\xEA...\r\n");
        // The CR LF inside the message starts a new pane line but is dropped from the file, so the
        // file line stays whole.
        QTest::newRow("CR LF inside")
            << "first\r\nsecond" << QStringList{"first", "second"} << QByteArray("firstsecond\r\n");
        // A lone LF is kept in the file before the closing CR LF, and it still starts a second,
        // empty pane line.
        QTest::newRow("lone LF at the end") << "text\n"
                                            << QStringList{"text", ""} << QByteArray("text\n\r\n");
        // An empty message still adds an empty stamped line to the pane but writes no bytes to the
        // file, even though the file is created.
        QTest::newRow("empty") << "" << QStringList{""} << QByteArray();
    }

    void shouldWriteLineToPaneAndFile()
    {
        QFETCH(QString, message);
        QFETCH(QStringList, pane);
        QFETCH(QByteArray, file);
        FormFixture fixture;
        auto form = fixture.start({});

        form->activityLog().log(message, LogColor::Blue);

        const QStringList lines = paneLines(*form);
        // Every pane check skips this first line, because the messages start after it.
        QCOMPARE(lines.first(), QString()); // the pane starts with one empty line
        const QStringList added = lines.mid(1);
        QCOMPARE(added.size(), pane.size());
        QVERIFY(kPaneStamp.match(added.first()).hasMatch());
        QCOMPARE(added.first().mid(10), pane.first());
        QCOMPARE(added.mid(1), pane.mid(1));

        QVERIFY(QFile::exists(fixture.logPath()));
        const QByteArray written = readBytes(fixture.logPath());
        if (file.isEmpty()) {
            QCOMPARE(written, QByteArray());
        } else {
            QVERIFY(kFileStamp.match(QString::fromLatin1(written)).hasMatch());
            // The whole file is compared after its one stamp, so it must hold exactly one line.
            QCOMPARE(written.mid(22), file);
        }
    }

    void shouldShowLineInItsColour_data()
    {
        QTest::addColumn<int>("color");
        QTest::addColumn<QColor>("expected");
        // The colour code maps to a fixed RGB value: for example, Green gives (0, 128, 0).
        QTest::newRow("red") << LogColor::Red << QColor(255, 0, 0);
        QTest::newRow("dark green") << LogColor::Green << QColor(0, 128, 0);
        QTest::newRow("blue") << LogColor::Blue << QColor(0, 0, 255);
    }

    void shouldShowLineInItsColour()
    {
        QFETCH(int, color);
        QFETCH(QColor, expected);
        FormFixture fixture;
        auto form = fixture.start({});
        form->activityLog().log(QStringLiteral("x"), color);
        QCOMPARE(lastLineColor(*form), expected);
        // Once a line is coloured, the pane's current format is back to the palette's text colour,
        // so the colour does not carry over to text inserted later.
        QCOMPARE(widget<QTextEdit>(*form, "LogRichEdit")->currentCharFormat().foreground().color(),
                 widget<QTextEdit>(*form, "LogRichEdit")->palette().text().color());
    }

    void shouldWriteFileOnlyLinesUnchanged()
    {
        FormFixture fixture;
        auto form = fixture.start({});
        // write() reaches the file only: the pane keeps its single empty line. The text is written
        // unchanged, with its own CR LFs kept, and one more CR LF is added after it.
        form->activityLog().write(QStringLiteral("reply\r\nOK\r\n"));
        QCOMPARE(paneLines(*form), QStringList{QString()});
        QVERIFY(readBytes(fixture.logPath()).endsWith("\treply\r\nOK\r\n\r\n"));
    }

    // A burst of lines, as a read of every setting logs them: all of them in the pane and in
    // Log.txt, whole and in order.
    void shouldKeepBurstWholeAndInOrder()
    {
        FormFixture fixture;
        auto form = fixture.start({});
        form->show();
        const QStringList burst = numbered(QStringLiteral("line "), 1000);
        for (const QString &line : burst)
            form->activityLog().log(line, LogColor::Blue);
        QCOMPARE(paneMessages(*form), burst);
        QCOMPARE(fileMessages(fixture.logPath()), burst);
    }

    // The pane takes each line at once but is painted for a burst together, not once a line.
    void shouldRepaintPaneOncePerBurst()
    {
        FormFixture fixture;
        auto form = fixture.start({});
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        auto *pane = widget<QTextEdit>(*form, "LogRichEdit");
        form->activityLog().log(QStringLiteral("first"), LogColor::Blue);
        // The pane holds its updates for a burst; waiting until they are enabled again and
        // flushing the events lets the single first line's paints happen before counting starts.
        QTRY_VERIFY(pane->updatesEnabled());
        QCoreApplication::processEvents();

        const PaintCounter counter(pane->viewport());
        const int lines = 400;
        for (const QString &line : numbered(QStringLiteral("line "), lines))
            form->activityLog().log(line, LogColor::Blue);
        // The last of the burst is painted too, once the burst is over.
        QTRY_VERIFY(pane->updatesEnabled());
        QTRY_VERIFY(counter.paints > 0);
        // Without the hold, every line is painted as its events run: one paint a line.
        QVERIFY2(counter.paints < lines / 4, qPrintable(QString::number(counter.paints)));
        // The pane is scrolled to its end after the burst, so the last line shows.
        QCOMPARE(pane->verticalScrollBar()->value(), pane->verticalScrollBar()->maximum());
    }

    // Every line lets window events run, so a timer due fires inside it, as callers rely on.
    void shouldLetEventsRunAtEachLine()
    {
        FormFixture fixture;
        auto form = fixture.start({});
        form->show();
        bool fired = false;
        // A zero-delay timer can fire only when events are processed, so fired being true right
        // after log() proves that log() runs them.
        QTimer::singleShot(0, form.get(), [&fired] { fired = true; });
        form->activityLog().log(QStringLiteral("line"), LogColor::Blue);
        QVERIFY(fired);
    }

    // Log.txt moved away or removed while the window runs: the next line starts a new file at
    // the path.
    void shouldStartNewLogFileWhenMovedOrRemoved_data()
    {
        QTest::addColumn<bool>("moved");
        QTest::newRow("moved away") << true;
        QTest::newRow("removed") << false;
    }

    void shouldStartNewLogFileWhenMovedOrRemoved()
    {
        QFETCH(bool, moved);
        FormFixture fixture;
        auto form = fixture.start({});
        const QString aside = fixture.dir.filePath(QStringLiteral("Log.old"));
        form->activityLog().log(QStringLiteral("before"), LogColor::Blue);
        if (moved)
            QVERIFY(QFile::rename(fixture.logPath(), aside));
        else
            QVERIFY(QFile::remove(fixture.logPath()));
        form->activityLog().log(QStringLiteral("after"), LogColor::Blue);
        // The new file holds only the later line, and the moved file keeps the earlier one
        // untouched.
        QCOMPARE(fileMessages(fixture.logPath()), QStringList{"after"});
        if (moved)
            QCOMPARE(fileMessages(aside), QStringList{"before"});
        // A file that is moved or removed is not a loss, so no warning is shown.
        QCOMPARE(paneLines(*form).filter(QStringLiteral("Журнал не записывается")).size(), 0);
    }

    void shouldReplaceCountdownLine()
    {
        FormFixture fixture;
        auto form = fixture.start({});
        form->activityLog().log(QStringLiteral("Набор номера..."), LogColor::Green);
        // Three countdown steps, 40, 39 and 38, each replace the line before, so only "wait (38)"
        // remains.
        for (int left = 40; left >= 38; --left)
            form->activityLog().replaceLastShown(QStringLiteral("wait (%1)").arg(left),
                                                 LogColor::Green);
        QStringList lines = paneLines(*form);
        // There are two lines: the pane's empty first line and the single countdown line, which
        // has replaced "Набор номера...".
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.last().endsWith(QStringLiteral("  wait (38)")));
        // After the pane was painted, too.
        QTRY_VERIFY(widget<QTextEdit>(*form, "LogRichEdit")->updatesEnabled());
        // Replacing still works after the pane was repainted, with its held updates released.
        form->activityLog().replaceLastShown(QStringLiteral("wait (37)"), LogColor::Green);
        lines = paneLines(*form);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.last().endsWith(QStringLiteral("  wait (37)")));
        QVERIFY(readBytes(fixture.logPath()).contains("\xCD\xE0\xE1\xEE\xF0")); // "Набор"
        // Countdown text is shown in the pane only and never written to the file.
        QVERIFY(!readBytes(fixture.logPath()).contains("wait"));
    }

    void shouldShowLineWhenLogFileCannotBeWritten()
    {
        FormFixture fixture;
        // A folder at Log.txt's path makes the file impossible to open for writing.
        QVERIFY(QDir(fixture.dir.path()).mkdir(QStringLiteral("Log.txt")));
        auto form = fixture.start({});
        form->activityLog().log(QStringLiteral("still shown"), LogColor::Blue);
        QStringList lines = paneLines(*form);
        // The line itself comes second from last, because the warning about the lost file follows
        // it.
        QVERIFY(lines.at(lines.size() - 2).endsWith(QStringLiteral("  still shown")));
        // The loss is said at once, in red, and once only while it lasts.
        QVERIFY(lines.last().contains(QStringLiteral("  Журнал не записывается в файл ") +
                                      fixture.logPath() + QStringLiteral(": ")));
        QCOMPARE(lastLineColor(*form), LogColor::toQColor(LogColor::Red));
        form->activityLog().log(QStringLiteral("second"), LogColor::Blue);
        // Neither a further log() nor a file-only write() repeats the warning while the loss
        // lasts.
        form->activityLog().write(QStringLiteral("file only"));
        lines = paneLines(*form);
        QVERIFY(lines.last().endsWith(QStringLiteral("  second")));
        QCOMPARE(lines.filter(QStringLiteral("Журнал не записывается")).size(), 1);

        // Once the file takes lines again, a later loss is said again.
        QVERIFY(QDir(fixture.dir.path()).rmdir(QStringLiteral("Log.txt")));
        form->activityLog().log(QStringLiteral("kept again"), LogColor::Blue);
        QVERIFY(readBytes(fixture.logPath()).contains("kept again"));
        // Removing the file and putting a folder back makes a new loss, which is reported a second
        // time.
        QVERIFY(QFile::remove(fixture.logPath()));
        QVERIFY(QDir(fixture.dir.path()).mkdir(QStringLiteral("Log.txt")));
        form->activityLog().log(QStringLiteral("lost again"), LogColor::Blue);
        QCOMPARE(paneLines(*form).filter(QStringLiteral("Журнал не записывается")).size(), 2);
    }

    // A FIFO at Log.txt's place, read by someone: the lines go to the pane only, never into
    // the FIFO, and the loss is said once.
    void shouldShowLineWhenFifoStandsForLogFile()
    {
        FormFixture fixture;
        const QByteArray path = QFile::encodeName(fixture.logPath());
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        // With a reader holding the FIFO open, opening it for writing would succeed, so the lines
        // stay out of it only because the log refuses a file that is not a regular one.
        const int reader = ::open(path.constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
        auto form = fixture.start({});
        form->activityLog().log(QStringLiteral("still shown"), LogColor::Blue);
        form->activityLog().log(QStringLiteral("second"), LogColor::Blue);
        char taken[64];
        const ssize_t got = ::read(reader, taken, sizeof taken);
        ::close(reader);
        const QString said = QStringLiteral("Журнал не записывается в файл ") + fixture.logPath() +
                             QStringLiteral(": это не обычный файл (канал, устройство или сокет)");
        const QStringList messages = paneMessages(*form);
        QVERIFY2(messages.contains(QStringLiteral("still shown")) &&
                     messages.contains(QStringLiteral("second")) && messages.count(said) == 1,
                 qPrintable(messages.join(u'|')));
        // A non-blocking read returns 0 or -1 when no bytes were written to the FIFO.
        QVERIFY(got <= 0);
    }

    void shouldAppendAcrossRuns()
    {
        FormFixture fixture;
        // The first form is destroyed at the end of its statement, so the second run opens the
        // same Log.txt anew and must append to it.
        fixture.start({})->activityLog().log(QStringLiteral("first run"), LogColor::Blue);
        fixture.start({})->activityLog().log(QStringLiteral("second run"), LogColor::Blue);
        const QByteArray written = readBytes(fixture.logPath());
        QVERIFY(written.indexOf("first run\r\n") >= 0);
        QVERIFY(written.indexOf("first run\r\n") < written.indexOf("second run\r\n"));
    }
};

QTEST_MAIN(ActivityLogTest)
#include "tst_activitylog.moc"
