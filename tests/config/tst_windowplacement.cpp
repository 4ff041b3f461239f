/*
 * Checks the window placement kept in an ini file. A write followed by a read must give back the
 * last position, size and maximized flag. A read of a missing, partial, malformed or overflowing
 * file must yield no placement, and a later write to that file must still work. screenShowing must
 * pick the index of the screen where the title bar can be grabbed, or -1 if there is none. Each
 * test slot is fed row by row from its _data slot through QFETCH, and its files live in a
 * QTemporaryDir that is removed when the slot returns.
 */
#include "config/windowplacement.h"
#include "support/filebytes.h"

#include <QTemporaryDir>
#include <QTest>

class WindowPlacementTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shouldReadBackWhatItWrote_data();
    void shouldReadBackWhatItWrote();
    void shouldHoldNoPlacementForFileWithoutWholeOne_data();
    void shouldHoldNoPlacementForFileWithoutWholeOne();
    void shouldFindScreenWhereTitleBarCanBeGrabbed_data();
    void shouldFindScreenWhereTitleBarCanBeGrabbed();
};

// The maximized row and the negative row make the read carry the flag and a below-zero coordinate
// through the round trip, not only plain positive values.
void WindowPlacementTest::shouldReadBackWhatItWrote_data()
{
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("maximized");
    QTest::newRow("normal") << QPoint(40, 30) << QSize(700, 650) << false;
    QTest::newRow("maximized") << QPoint(0, 0) << QSize(546, 663) << true;
    // Left of the primary screen: a second screen there.
    QTest::newRow("negative position") << QPoint(-1800, 120) << QSize(1200, 900) << false;
}

void WindowPlacementTest::shouldReadBackWhatItWrote()
{
    QFETCH(QPoint, position);
    QFETCH(QSize, size);
    QFETCH(bool, maximized);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TavixWindow.ini"));
    QVERIFY(WindowPlacement::write(path, {position, size, maximized}));
    // Written over: the second placement is the one read.
    QVERIFY(WindowPlacement::write(path, {position + QPoint(1, 1), size, maximized}));
    // Expecting position + (1, 1) shows the read sees only the second of the two writes to the
    // same path.
    const std::optional<WindowPlacement> read = WindowPlacement::read(path);
    QVERIFY(read);
    QCOMPARE(read->position, position + QPoint(1, 1));
    QCOMPARE(read->size, size);
    QCOMPARE(read->maximized, maximized);
}

void WindowPlacementTest::shouldHoldNoPlacementForFileWithoutWholeOne_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // QByteArray() is null, so the write below is skipped and no file exists; QByteArray("") is
    // empty but not null, so an empty file is written.
    QTest::newRow("no file") << QByteArray();
    QTest::newRow("empty file") << QByteArray("");
    QTest::newRow("no size") << QByteArray("[MainWindow]\r\nX=10\r\nY=10\r\n");
    QTest::newRow("not a number") << QByteArray(
        "[MainWindow]\r\nX=ten\r\nY=10\r\nWidth=600\r\nHeight=600\r\n");
    QTest::newRow("no width") << QByteArray(
        "[MainWindow]\r\nX=10\r\nY=10\r\nWidth=0\r\nHeight=600\r\n");
    QTest::newRow("negative size")
        << QByteArray("[MainWindow]\r\nX=10\r\nY=10\r\nWidth=-600\r\nHeight=-600\r\n");
    // Numbers no screen has: the window's edges would run past what a coordinate can hold.
    QTest::newRow("position near the largest number")
        << QByteArray("[MainWindow]\r\nX=2147483600\r\nY=10\r\nWidth=600\r\nHeight=600\r\n");
    // Here the size overflows instead: 10 + 2147483647 = 2147483657, past the int maximum, just as
    // 2147483600 + 600 = 2147484200 does for the right edge in the row above.
    QTest::newRow("size of the largest number")
        << QByteArray("[MainWindow]\r\nX=10\r\nY=10\r\nWidth=2147483647\r\nHeight=2147483647\r\n");
    // The length 14 is passed so the embedded zero bytes are kept rather than ending the literal.
    QTest::newRow("binary garbage") << QByteArray("\x00\xff[[[=\r\n\x01]=X\xfe", 14);
    // Both coordinates sit at the smallest int, -2147483648; the test expects this placement to be
    // rejected like the overflowing ones.
    QTest::newRow("position far to the left") << QByteArray(
        "[MainWindow]\r\nX=-2147483648\r\nY=-2147483648\r\nWidth=600\r\nHeight=600\r\n");
}

void WindowPlacementTest::shouldHoldNoPlacementForFileWithoutWholeOne()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TavixWindow.ini"));
    if (!bytes.isNull())
        writeBytes(path, bytes);
    QVERIFY(!WindowPlacement::read(path));
    // The next close keeps its placement there all the same.
    const WindowPlacement kept{QPoint(40, 30), QSize(700, 650), false};
    // A failed read must not block the next write: writing over the bad or missing file has to
    // succeed and read back whole.
    QVERIFY(WindowPlacement::write(path, kept));
    const std::optional<WindowPlacement> read = WindowPlacement::read(path);
    QVERIFY(read);
    QCOMPARE(read->position, kept.position);
    QCOMPARE(read->size, kept.size);
}

void WindowPlacementTest::shouldFindScreenWhereTitleBarCanBeGrabbed_data()
{
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<int>("screen");
    // The second screen starts at x = 1366, where the laptop's width ends, and every row uses a
    // window 546 pixels wide.
    const QRect laptop(0, 0, 1366, 738);
    const QRect right(1366, 0, 1920, 1050);
    QTest::newRow("on the one screen") << QList<QRect>{laptop} << QPoint(100, 50) << 0;
    QTest::newRow("top left corner") << QList<QRect>{laptop} << QPoint(0, 0) << 0;
    // The window spans x = -400 to 146, so 146 pixels of its top edge lie on the laptop, and the
    // test counts that as grabbable.
    QTest::newRow("mostly off to the left, title bar still there")
        << QList<QRect>{laptop} << QPoint(-400, 10) << 0;
    QTest::newRow("on a screen unplugged since") << QList<QRect>{laptop} << QPoint(1500, 100) << -1;
    QTest::newRow("title bar above the screen") << QList<QRect>{laptop} << QPoint(100, -300) << -1;
    // From x = 1330 only 36 pixels, up to 1366, stay on the laptop, and the test expects that to
    // count as no screen.
    QTest::newRow("a sliver at the right edge") << QList<QRect>{laptop} << QPoint(1330, 100) << -1;
    QTest::newRow("title bar below the screen") << QList<QRect>{laptop} << QPoint(100, 730) << -1;
    QTest::newRow("on the second screen") << QList<QRect>{laptop, right} << QPoint(1500, 100) << 1;
    // Spanning 1000 to 1546 puts 366 pixels on the laptop and 180 on the second screen; starting
    // at 1200 it is 166 against 380, so the larger share decides.
    QTest::newRow("across both, more on the first")
        << QList<QRect>{laptop, right} << QPoint(1000, 100) << 0;
    QTest::newRow("across both, more on the second")
        << QList<QRect>{laptop, right} << QPoint(1200, 100) << 1;
    QTest::newRow("no screens") << QList<QRect>{} << QPoint(0, 0) << -1;
}

void WindowPlacementTest::shouldFindScreenWhereTitleBarCanBeGrabbed()
{
    QFETCH(QList<QRect>, screens);
    QFETCH(QPoint, position);
    QFETCH(int, screen);
    const WindowPlacement placement{position, QSize(546, 663), false};
    QCOMPARE(placement.screenShowing(screens), screen);
}

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(WindowPlacementTest)
#include "tst_windowplacement.moc"
