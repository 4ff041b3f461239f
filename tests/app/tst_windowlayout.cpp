// The window at other sizes than its first (its parts growing sensibly, the port box and the
// correctors' type column showing their texts whole), its size and place kept between runs,
// the help with the program's files, and the buttons' tool tips saying why they are off.
#include "app/dialogs/aboutdialog.h"
#include "app/pages/correctorspage.h"
#include "app/tform1.h"
#include "app/userprompt.h"
#include "app/widgets/captionpanel.h"
#include "app/widgets/portselector.h"
#include "app/widgets/radiogroup.h"
#include "app/widgets/settingstable.h"
#include "app/widgets/stringgrid.h"
#include "devices/correctorsmodel.h"
#include "support/filebytes.h"
#include "support/recordingprompt.h"
#include "support/widgetbyname.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>

#include <memory>

namespace {

// A window started in a folder of its own, keeping its placement there, its folders opened
// into a list instead of a file manager.
struct Window
{
    // Removed with everything in it when the Window goes, so each test's config, placement, log
    // and backups start from nothing and no run sees another's files.
    QTemporaryDir dir;
    // The URLs the window asked to open, in the order asked; the help test compares the whole
    // list, so a folder opened twice or out of order fails it.
    QList<QUrl> opened;
    // Shared so the listPorts lambda holds its own pointer: assigning *ports after start() changes
    // what the window's next scan returns. Example: /dev/ttyS0 at start, then /dev/ttyS0 and
    // /dev/ttyUSB10 after the click that scans.
    std::shared_ptr<QStringList> ports =
        std::make_shared<QStringList>(QStringList{QStringLiteral("/dev/ttyS0")});

    // Under state/, the same folder given as the log folder; the off-screen test writes this file
    // before start() so the window reads that placement.
    QString placementPath() const { return dir.filePath(QStringLiteral("state/TavixWindow.ini")); }
    // Not made by start(): the help test relies on the folder being missing at first, then creates
    // it itself.
    QString backupPath() const { return dir.filePath(QStringLiteral("backups")); }

    // The form is built but not shown; callers show it with showActive(). An empty ini writes no
    // TavixConfig.ini, so the window starts from whatever it does without one.
    std::unique_ptr<TForm1> start(const QStringList &arguments = {QStringLiteral("-pelnax")},
                                  const QByteArray &ini = {})
    {
        // The state folder exists before the window is built, so the log and placement files it is
        // given have a folder to go in.
        QDir(dir.path()).mkpath(QStringLiteral("state"));
        if (!ini.isEmpty())
            writeBytes(dir.filePath(QStringLiteral("TavixConfig.ini")), ini);
        StartOptions options;
        options.programDir = dir.path();
        options.logDir = dir.filePath(QStringLiteral("state"));
        options.backupDir = backupPath();
        options.placementFile = placementPath();
        options.arguments = arguments;
        // Captures a copy of the shared pointer, not this, so the list stays reachable for as long
        // as the window keeps the lambda.
        options.listPorts = [ports = ports] {
            return *ports;
        };
        // Captures this: the Window must outlive the form, which each test makes sure of by
        // declaring the Window first. Returning true reports the folder as opened, so no error box
        // follows.
        options.openFolder = [this](const QUrl &folder) {
            opened << folder;
            return true;
        };
        return std::make_unique<TForm1>(options);
    }
};

// The window is made active so key clicks such as F1 reach it; a failed wait records the failure
// and leaves only this helper, not the test.
void showActive(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// Clicks the tab's middle instead of setting the index, so the page is changed the way the
// operator changes it; the comparison proves the click hit the intended tab.
void showPage(TForm1 &form, int index)
{
    auto *pages = widget<QTabWidget>(form, "PageControl1");
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {},
                      pages->tabBar()->tabRect(index).center());
    QCOMPARE(pages->currentIndex(), index);
}

// The room a closed combo box gives its text.
int textRoom(QComboBox *box)
{
    // Builds the style option a closed, framed box paints with and asks the style for the edit
    // field's rect, so the width excludes the arrow and frame and a text that fits it shows uncut.
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.frame = true;
    option.editable = box->isEditable();
    return box->style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box)
        .width();
}

int columnsWidth(const QTableView *table, int columns)
{
    // Sums the first `columns` widths; with 2 on the settings table that is its first two columns,
    // with columnCount() the whole grid.
    int sum = 0;
    for (int c = 0; c < columns; ++c)
        sum += table->columnWidth(c);
    return sum;
}

// What the operator sees when resting the pointer on a widget.
QString tipShownOver(QWidget *widget)
{
    // A ToolTip help event at the widget's centre, with the matching global point, makes the
    // widget show its tip as a hover would; QToolTip::text() is empty when nothing was shown.
    const QPoint middle = widget->rect().center();
    QHelpEvent hover(QEvent::ToolTip, middle, widget->mapToGlobal(middle));
    QApplication::sendEvent(widget, &hover);
    const QString shown = QToolTip::text();
    // Hidden straight away so the next call cannot read a tip left from this one.
    QToolTip::hideText();
    return shown;
}

} // namespace

// Slots are declared here and defined below; each _data slot feeds the rows of the test with the
// same name, which Qt runs once per row.
class WindowLayoutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shouldShowLongestPortWholeAfterEachScan_data();
    void shouldShowLongestPortWholeAfterEachScan();
    void shouldGiveWideWindowToGridsTableAndLog();
    void shouldKeepWindowWidthWhateverUnitsName_data();
    void shouldKeepWindowWidthWhateverUnitsName();
    void shouldKeepWindowWidthWhateverBatteryReply_data();
    void shouldKeepWindowWidthWhateverBatteryReply();
    void shouldShowEachCorrectorTypeWhole_data();
    void shouldShowEachCorrectorTypeWhole();
    void shouldComeBackWhereItWasClosed_data();
    void shouldComeBackWhereItWasClosed();
    void shouldCentreWindowKeptOffEveryScreen_data();
    void shouldCentreWindowKeptOffEveryScreen();
    void shouldOpenHelpWithF1ListingFilesAndFolders();
    void shouldOpenOneHelpFromStatusBar();
    void shouldSayWhyButtonIsOff_data();
    void shouldSayWhyButtonIsOff();
    void shouldChangeReasonWithConnectionTypeChosen();
    void shouldGiveBoxCaptionAndDetailsTheirRoom_data();
    void shouldGiveBoxCaptionAndDetailsTheirRoom();
};

// Each row gives the ports listed at start and after one scan, and whether the window should still
// have its first width of 546.
void WindowLayoutTest::shouldShowLongestPortWholeAfterEachScan_data()
{
    QTest::addColumn<QStringList>("atStart");
    QTest::addColumn<QStringList>("afterScan");
    // Whether the window keeps its first width: a name much longer than a device's widens it.
    QTest::addColumn<bool>("firstWidth");
    QTest::newRow("two simulated links")
        << QStringList{QStringLiteral("/tmp/ttyTAVIX0"), QStringLiteral("/tmp/ttyTAVIX1")}
        << QStringList{QStringLiteral("/tmp/ttyTAVIX0"), QStringLiteral("/tmp/ttyTAVIX1")} << true;
    QTest::newRow("an adapter plugged in")
        << QStringList{QStringLiteral("/dev/ttyS0")}
        << QStringList{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB10")} << true;
    // The third port name is long enough at start to widen the window past 546, hence false;
    // afterwards the shorter two must still show whole.
    QTest::newRow("the longer port gone")
        << QStringList{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyACM0"),
                       QStringLiteral("/tmp/ttyTAVIX-bench12")}
        << QStringList{QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyACM0")} << false;
    // An empty list at start: the box must still sit inside its frame, and the scan's single port
    // must then fit.
    QTest::newRow("no port, then one")
        << QStringList{} << QStringList{QStringLiteral("/dev/ttyUSB0")} << true;
}

void WindowLayoutTest::shouldShowLongestPortWholeAfterEachScan()
{
    QFETCH(QStringList, atStart);
    QFETCH(QStringList, afterScan);
    QFETCH(bool, firstWidth);
    Window window;
    *window.ports = atStart;
    // Ports are set before start() so the window's first scan already sees them.
    const auto form = window.start();
    showActive(form.get());
    // The frame is GroupBox5; a box wider than its frame's contents would be cut even if its own
    // text room were enough.
    auto *box = widget<PortSelector>(*form, "CmbComNum");
    const QWidget *group = widget<QWidget>(*form, "GroupBox5");
    const auto showsWhole = [box, group](const QStringList &entries) {
        // Neither cut by its own edge nor by its frame's.
        if (!group->contentsRect().contains(box->geometry()))
            return false;
        for (const QString &entry : entries) {
            // Every entry is checked, not only the current one, since any of them may be chosen
            // and shown in the closed box.
            if (textRoom(box) < box->fontMetrics().horizontalAdvance(entry))
                return false;
        }
        return true;
    };

    QVERIFY(showsWhole(atStart));
    // The box takes its room from its neighbours.
    QCOMPARE(form->width() == 546, firstWidth);

    *window.ports = afterScan;
    // The click both scans and opens the list; box->ports() then has to equal afterScan exactly,
    // in order.
    QTest::mouseClick(box, Qt::LeftButton); // the list opens after a scan
    QCOMPARE(box->ports(), afterScan);
    // Closed again so the check below measures the closed box, not the open list.
    box->hidePopup();
    // Once the window has laid itself out again, level by level, through its event loop.
    QTRY_VERIFY(showsWhole(afterScan));

    // Widening the window to 1200 must give the box more room, so the box takes part of any extra
    // width.
    const int boxWidth = box->width();
    form->resize(1200, form->height());
    QVERIFY(box->width() > boxWidth);
}

// The cut column says whether the title needs a tool tip: the long name is 12 repeats of its word,
// the long number 20 repeats of ten digits.
void WindowLayoutTest::shouldKeepWindowWidthWhateverUnitsName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("cut");
    QTest::newRow("as the unit is made")
        << QStringLiteral("TAVIX-M") << QStringLiteral("1047") << false;
    QTest::newRow("a long name") << QStringLiteral("ОченьДлинноеИмя").repeated(12)
                                 << QStringLiteral("1047") << true;
    QTest::newRow("a long number")
        << QStringLiteral("TAVIX-M") << QStringLiteral("1234567890").repeated(20) << true;
}

// The strip's title is the unit's own words: however long, the window keeps its width, and
// Connect and Disconnect stay in it; a title cut short is whole in its tool tip.
void WindowLayoutTest::shouldKeepWindowWidthWhateverUnitsName()
{
    QFETCH(QString, name);
    QFETCH(QString, number);
    QFETCH(bool, cut);
    Window window;
    const auto form = window.start();
    showActive(form.get());
    const int width = form->width();

    // The identity is set directly, as a read would set it, and showTitle() puts it on the strip;
    // processEvents lets the layout react before measuring.
    UnitIdentity &identity = form->unitData().identity;
    identity.DeviceName = name;
    identity.DeviceNumber = number;
    identity.DeviceVersion = QStringLiteral("2.07");
    identity.showTitle();
    QApplication::processEvents();

    QCOMPARE(form->width(), width);
    // Each button's rect, mapped into the form's coordinates, must lie wholly inside the form: a
    // title pushing them out would leave them unreachable.
    for (const char *button : {"Button12", "Button14"}) {
        const auto *pressed = widget<QPushButton>(*form, button);
        const QRect place(pressed->mapTo(form.get(), QPoint(0, 0)), pressed->size());
        QVERIFY2(form->rect().contains(place), button);
    }
    auto *caption = widget<CaptionPanel>(*form, "Panel4")->findChild<QLabel *>();
    QVERIFY(caption);
    QCOMPARE(caption->text(), identity.title());
    // Plain text, so whatever the unit replies is shown as typed and never read as markup.
    QCOMPARE(caption->textFormat(), Qt::PlainText);
    // A cut title must show whole in the tip; an uncut one must have no tool tip set at all.
    if (cut)
        QCOMPARE(tipShownOver(caption), identity.title());
    else
        QCOMPARE(caption->toolTip(), QString());
}

void WindowLayoutTest::shouldKeepWindowWidthWhateverBatteryReply_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("cut");
    // 150 characters stand for an odd reply the page has no room for.
    QTest::newRow("a voltage") << QStringLiteral("3.61") << false;
    QTest::newRow("an odd reply") << QStringLiteral("X").repeated(150) << true;
}

// The battery's voltage is shown as the unit replies: an odd reply leaves the window its width,
// and what the page has no room for is in the tool tip.
void WindowLayoutTest::shouldKeepWindowWidthWhateverBatteryReply()
{
    QFETCH(QString, reply);
    QFETCH(bool, cut);
    Window window;
    const auto form = window.start();
    showActive(form.get());
    // The battery label is on page 1, shown first so its geometry is real when the width is
    // compared.
    showPage(*form, 1);
    const int width = form->width();

    // Set as the unit's reply would set it; the window's width is taken before, so any growth from
    // the label fails the comparison.
    form->unitData().sensors.setBattery(reply);
    QApplication::processEvents();

    QCOMPARE(form->width(), width);
    auto *battery = widget<QLabel>(*form, "Label5");
    QCOMPARE(battery->text(), reply);
    if (cut)
        QCOMPARE(tipShownOver(battery), reply);
    else
        QCOMPARE(battery->toolTip(), QString());
}

// At 1920 x 1080 each grid, table and the log must take at least nine tenths of the width: 1920 *
// 9 / 10 = 1728 px.
void WindowLayoutTest::shouldGiveWideWindowToGridsTableAndLog()
{
    Window window;
    const auto form = window.start();
    showActive(form.get());
    form->resize(1920, 1080);
    QCOMPARE(form->size(), QSize(1920, 1080));
    const int wide = 1920 * 9 / 10;

    auto *table = widget<SettingsTable>(*form, "VLESetting");
    QVERIFY(columnsWidth(table, 2) >= wide);
    // The key column keeps its fixed width however wide the window, so the growth goes to the
    // other column.
    QCOMPARE(table->columnWidth(0), SettingsTable::kKeyColumnWidth);

    showPage(*form, 1);
    auto *sensors = widget<StringGrid>(*form, "StringGrid1");
    QVERIFY(columnsWidth(sensors, sensors->columnCount()) >= wide);
    // The sensors' columns fill the width and still fit the viewport, so this grid needs no
    // horizontal scrolling at this size.
    QVERIFY(columnsWidth(sensors, sensors->columnCount()) <= sensors->viewport()->width());
    // The one list of the page stays as wide as its longest entry.
    auto *reaction = widget<QComboBox>(*form, "ComboBox6");
    // The list keeps the width its entries ask for instead of stretching with the page.
    QCOMPARE(reaction->width(), reaction->sizeHint().width());

    showPage(*form, 2);
    auto *correctors = widget<StringGrid>(*form, "StringGrid2");
    QVERIFY(columnsWidth(correctors, correctors->columnCount()) >= wide);
    // In the layout's proportions: the start date's column stays the widest.
    for (int c = 0; c < 5; ++c)
        QVERIFY(correctors->columnWidth(5) > correctors->columnWidth(c));

    QVERIFY(widget<QTextEdit>(*form, "LogRichEdit")->width() >= wide);
    // Neither the phone field nor the port box crosses the screen.
    QVERIFY(widget<QLineEdit>(*form, "Edit2")->width() < 300);
    QVERIFY(widget<PortSelector>(*form, "CmbComNum")->width() < 600);
    // The page area keeps its height; the log takes the window's.
    QCOMPARE(widget<QTabWidget>(*form, "PageControl1")->height(), 352);
}

// Three types per row, matching grid rows 1 to 3; 546 is the window's first width and 1920 a full
// HD screen.
void WindowLayoutTest::shouldShowEachCorrectorTypeWhole_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<QStringList>("types");
    const QStringList reported = {QStringLiteral("GasCor-100"), QStringLiteral("VolMeter-7"),
                                  QStringLiteral("-----")};
    const QStringList longer = {QStringLiteral("Корректор СПГ-761.2"), QStringLiteral("EK270"),
                                QStringLiteral("TC220")};
    QTest::newRow("first size") << 546 << reported;
    QTest::newRow("wider") << 800 << reported;
    QTest::newRow("full HD") << 1920 << reported;
    QTest::newRow("first size, a long type") << 546 << longer;
    QTest::newRow("full HD, a long type") << 1920 << longer;
}

void WindowLayoutTest::shouldShowEachCorrectorTypeWhole()
{
    QFETCH(int, windowWidth);
    QFETCH(QStringList, types);
    Window window;
    const auto form = window.start();
    showActive(form.get());
    // Only the width changes, keeping the first height, so the rows differ in width alone.
    form->resize(windowWidth, form->height());
    showPage(*form, 2);
    auto *grid = widget<StringGrid>(*form, "StringGrid2");
    // As a read or a detection fills the column.
    for (int row = 1; row <= 3; ++row)
        form->unitData().correctors.setCell(CorrectorsModel::TypeColumn, row, types[row - 1]);
    QCoreApplication::processEvents(); // the view lays itself out before the operator sees it

    // The text starts 2 px into its cell.
    for (const QString &type : types)
        QVERIFY2(grid->columnWidth(CorrectorsModel::TypeColumn) >=
                     grid->fontMetrics().horizontalAdvance(type) + 4,
                 qPrintable(type));
    // No column is cut by the grid's edge instead: the grid shows them all, or where the texts
    // need more than the window has, scrolls to the rest.
    const int overflow = columnsWidth(grid, grid->columnCount()) - grid->viewport()->width();
    QVERIFY(overflow <= grid->horizontalScrollBar()->maximum());
    for (int c = 0; c < grid->columnCount(); ++c)
        QVERIFY(grid->columnWidth(c) >= grid->fontMetrics().horizontalAdvance(grid->cell(c, 0)));
}

// The maximized row still carries a normal size and place, which must come back under the
// maximized state.
void WindowLayoutTest::shouldComeBackWhereItWasClosed_data()
{
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("maximized");
    QTest::newRow("moved and enlarged") << QPoint(30, 20) << QSize(700, 580) << false;
    QTest::newRow("first size moved") << QPoint(200, 0) << QSize(546, 663) << false;
    QTest::newRow("maximized") << QPoint(10, 10) << QSize(600, 620) << true;
}

void WindowLayoutTest::shouldComeBackWhereItWasClosed()
{
    QFETCH(QPoint, position);
    QFETCH(QSize, size);
    QFETCH(bool, maximized);
    // The first form lives only in the inner block, so it is closed and destroyed before the
    // second reads the placement.
    Window window;
    {
        const auto form = window.start();
        showActive(form.get());
        form->resize(size);
        form->move(position);
        if (maximized) {
            form->showMaximized();
            QTRY_VERIFY(form->isMaximized());
        }
        // close() must succeed with nothing to ask, or nothing would be saved.
        QVERIFY(form->close());
    }
    // TavixConfig.ini, shared with the Windows program, keeps none of it.
    QVERIFY(!readBytes(window.dir.filePath(QStringLiteral("TavixConfig.ini"))).contains("Width"));

    // Position, size and state are compared before showing, so they come from the placement file
    // and not from the window manager.
    const auto again = window.start();
    QCOMPARE(again->pos(), position);
    QCOMPARE(again->size(), size);
    QCOMPARE(again->windowState().testFlag(Qt::WindowMaximized), maximized);
    showActive(again.get());
    // After showing, the window must actually be maximized, not only carry the flag.
    QCOMPARE(again->isMaximized(), maximized);
}

// Each position lies off any likely screen on one side; the one above leaves the title bar out of
// reach.
void WindowLayoutTest::shouldCentreWindowKeptOffEveryScreen_data()
{
    QTest::addColumn<QPoint>("position");
    QTest::newRow("right of the screen") << QPoint(5000, 100);
    QTest::newRow("below the screen") << QPoint(100, 5000);
    QTest::newRow("title bar above the screen") << QPoint(50, -400);
    QTest::newRow("left of the screen") << QPoint(-3000, 100);
}

void WindowLayoutTest::shouldCentreWindowKeptOffEveryScreen()
{
    QFETCH(QPoint, position);
    Window window;
    // The placement file, written before start() in the same [MainWindow] keys the window keeps.
    writeBytes(window.placementPath(),
               QStringLiteral("[MainWindow]\nX=%1\nY=%2\nWidth=600\nHeight=600\nMaximized=false\n")
                   .arg(position.x())
                   .arg(position.y())
                   .toLatin1());
    const auto form = window.start();
    const QRect screen = form->screen()->availableGeometry();
    // The first size: the laid-out 546 x 663 and the status bar below.
    QCOMPARE(form->size(), QSize(546, 663 + form->statusBar()->sizeHint().height()));
    // Centred on the available area. Example: 0,0,1920,1080 has centre (959,539) and a 546-wide
    // window has rect centre x 272, so x = 687.
    QCOMPARE(form->pos(), screen.center() - form->rect().center());
}

void WindowLayoutTest::shouldOpenHelpWithF1ListingFilesAndFolders()
{
    // Records every box the window shows; its count proves one box for the missing folder and none
    // for the three opens.
    RecordingPrompt prompt;
    Window window;
    const auto form = window.start();
    showActive(form.get());
    QTest::keyClick(form.get(), Qt::Key_F1);
    // widget<> finds the dialog as a child of the form by its object name.
    auto *help = widget<AboutDialog>(*form, "AboutDialog");
    QVERIFY(help->isVisible());

    QVERIFY(widget<QLabel>(*help, "LabelVersion")->text().contains(QStringLiteral("1.1")));
    QVERIFY(form->windowTitle().contains(QStringLiteral("(1.1)")));
    const QDir dir(window.dir.path());
    const QString settings = dir.filePath(QStringLiteral("TavixConfig.ini"));
    const QString log = dir.filePath(QStringLiteral("state/Log.txt"));
    // Paths are shown with the platform's separators and as plain text, so a folder name is never
    // read as markup.
    QCOMPARE(widget<QLabel>(*help, "LabelSettingsFile")->text(),
             QDir::toNativeSeparators(settings));
    QCOMPARE(widget<QLabel>(*help, "LabelLogFile")->text(), QDir::toNativeSeparators(log));
    QCOMPARE(widget<QLabel>(*help, "LabelBackupFolder")->text(),
             QDir::toNativeSeparators(window.backupPath()));
    for (const char *name : {"LabelSettingsFile", "LabelLogFile", "LabelBackupFolder"})
        QCOMPARE(widget<QLabel>(*help, name)->textFormat(), Qt::PlainText);
    const QString guide = widget<QLabel>(*help, "LabelHowToUse")->text();
    for (const QString &point :
         {QStringLiteral("синим"), QStringLiteral("TavixConfig.ini"),
          QStringLiteral("только при связи через GSM модем"), QStringLiteral("от 5 до 50 с")})
        QVERIFY2(guide.contains(point), qPrintable(point));

    // No backup yet: the folder is not there to open, and the operator is told why.
    QTest::mouseClick(widget<QPushButton>(*help, "ButtonBackupFolder"), Qt::LeftButton);
    QVERIFY(window.opened.isEmpty());
    QCOMPARE(prompt.boxes.size(), 1);
    QVERIFY(prompt.boxes[0].text.contains(QDir::toNativeSeparators(window.backupPath())));

    // Once the folder exists the three buttons open the program folder, the state folder and the
    // backups folder, in that order, with no further box.
    QVERIFY(dir.mkpath(QStringLiteral("backups")));
    for (const char *name : {"ButtonSettingsFolder", "ButtonLogFolder", "ButtonBackupFolder"})
        QTest::mouseClick(widget<QPushButton>(*help, name), Qt::LeftButton);
    QCOMPARE(window.opened, (QList<QUrl>{QUrl::fromLocalFile(dir.path()),
                                         QUrl::fromLocalFile(dir.filePath(QStringLiteral("state"))),
                                         QUrl::fromLocalFile(window.backupPath())}));
    QCOMPARE(prompt.boxes.size(), 1);

    QTest::mouseClick(widget<QPushButton>(*help, "ButtonClose"), Qt::LeftButton);
    // Polls until the form has no AboutDialog child left, so closing removes the dialog and does
    // not merely hide it.
    QTRY_VERIFY(form->findChildren<AboutDialog *>().isEmpty());
}

void WindowLayoutTest::shouldOpenOneHelpFromStatusBar()
{
    Window window;
    const auto form = window.start();
    showActive(form.get());
    auto *helpButton = widget<QToolButton>(*form, "ButtonHelp");
    QTest::mouseClick(helpButton, Qt::LeftButton);
    // The status bar's button opens the same dialog F1 opens.
    QVERIFY(widget<AboutDialog>(*form, "AboutDialog")->isVisible());
    // Pressed again, the same help comes forward: widget<> ends the test on a second one.
    QTest::mouseClick(helpButton, Qt::LeftButton);
    QVERIFY(widget<AboutDialog>(*form, "AboutDialog")->isVisible());
}

void WindowLayoutTest::shouldSayWhyButtonIsOff_data()
{
    // Each row sets the connection type in the config, names a button that must be off, and gives
    // the reason its tip must contain.
    QTest::addColumn<QByteArray>("typeConnect");
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QString>("reason");
    const QString modemOnly = QStringLiteral("только при связи через GSM модем");
    const QString lineOnly = QStringLiteral("только при прямом подключении");
    const QString noLink = QStringLiteral("нет связи с прибором");
    QTest::newRow("auto-detection over a line")
        << QByteArray("line") << QByteArray("Button16") << modemOnly;
    QTest::newRow("modem set-up over a modem")
        << QByteArray("gsm") << QByteArray("Button15") << lineOnly;
    QTest::newRow("clearing over a modem")
        << QByteArray("gsm") << QByteArray("Button19") << lineOnly;
    QTest::newRow("archive erase over a modem")
        << QByteArray("gsm") << QByteArray("Button7") << lineOnly;
    QTest::newRow("auto-detection before a connection")
        << QByteArray("gsm") << QByteArray("Button16") << noLink;
    QTest::newRow("a write before a read")
        << QByteArray("line") << QByteArray("Button2")
        << QStringLiteral("Нажмите «Подключиться»: настройки прибора будут считаны");
    QTest::newRow("sensors' write before a read")
        << QByteArray("gsm") << QByteArray("Button10") << noLink;
    QTest::newRow("disconnect with nothing connected")
        << QByteArray("line") << QByteArray("Button14") << noLink;
}

void WindowLayoutTest::shouldSayWhyButtonIsOff()
{
    QFETCH(QByteArray, typeConnect);
    QFETCH(QByteArray, button);
    QFETCH(QString, reason);
    Window window;
    // The config is written with CR LF line ends under [GSMSET], so the window starts with this
    // connection type chosen.
    const auto form = window.start({QStringLiteral("-pelnax")},
                                   "[GSMSET]\r\nTypeConnect=" + typeConnect + "\r\n");
    showActive(form.get());
    // Button16 is on page 2, Button10 on page 1, the rest first on page 0; Button15, Button19 and
    // Button7 then move on to page 3.
    showPage(*form, button == "Button16" ? 2 : button == "Button10" ? 1 : 0);
    if (QByteArrayList{"Button15", "Button19", "Button7"}.contains(button))
        showPage(*form, 3);
    auto *off = widget<QPushButton>(*form, button.constData());
    QVERIFY(!off->isEnabled());
    const QString tip = tipShownOver(off);
    // What the button does, then why it is off.
    const QStringList lines = tip.split(u'\n');
    // Exactly two lines: what the button does, then the reason after the fixed prefix.
    QCOMPARE(lines.size(), 2);
    QVERIFY(!lines[0].isEmpty());
    QVERIFY2(lines[1].startsWith(QStringLiteral("Недоступно: ")), qPrintable(tip));
    QVERIFY2(lines[1].contains(reason), qPrintable(tip));
}

void WindowLayoutTest::shouldChangeReasonWithConnectionTypeChosen()
{
    Window window;
    const auto form = window.start({QStringLiteral("-pelnax")}, "[GSMSET]\r\nTypeConnect=line\r\n");
    showActive(form.get());
    showPage(*form, 2);
    auto *detect = widget<QPushButton>(*form, "Button16");
    const QString modemOnly = QStringLiteral("только при связи через GSM модем");
    // Over a direct line, detection is off because it needs the modem.
    QVERIFY(tipShownOver(detect).contains(modemOnly));

    const auto radios = widget<RadioGroup>(*form, "RadioGroup1")->findChildren<QAbstractButton *>();
    // The second radio button in child order; choosing it changes the reason at once, while the
    // button stays off with no connection.
    QTest::mouseClick(radios[1], Qt::LeftButton); // "GSM модем"
    QVERIFY(!detect->isEnabled());
    const QString tip = tipShownOver(detect);
    QVERIFY2(!tip.contains(modemOnly), qPrintable(tip));
    QVERIFY2(tip.contains(QStringLiteral("нет связи с прибором")), qPrintable(tip));
}

void WindowLayoutTest::shouldGiveBoxCaptionAndDetailsTheirRoom_data()
{
    // Each row is a caption, a message and details; empty details make the test use the plain
    // information box.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("details");
    QTest::newRow("a short message under a long caption")
        << QStringLiteral("Запись серийного номера") << QStringLiteral("Серийный номер изменен!")
        << QString();
    QTest::newRow("the write confirmation")
        << QStringLiteral("Изменение!") << QStringLiteral("Записать измененные параметры?")
        << QStringLiteral(
               "Перезапись [APN адрес]: internet --> new.apn.example\n"
               "Перезапись [Длина GSM окна (минуты)]: 30 --> 45\n"
               "Перезапись [Номер телефона 2]: 8-9169876543 --> 8-9031112233\n"
               "Перезапись [Номер телефона 3]:  --> 8-9031112244\n"
               "Перезапись [FTP адрес]: ftp.example.net:48015 --> ftp2.example.net:48015");
}

void WindowLayoutTest::shouldGiveBoxCaptionAndDetailsTheirRoom()
{
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QString, details);
    Window window;
    const auto form = window.start();
    showActive(form.get());
    bool looked = false;
    // Looks at the box once it is up, then answers it.
    QTimer::singleShot(0, form.get(), [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        looked = true;
        // The guard answers No however the lambda leaves, a failed QVERIFY included; without it
        // the box would stay open and the call below would never return.
        const auto answer = qScopeGuard([box] { box->done(QMessageBox::No); });
        QFont titleFont = QApplication::font();
        titleFont.setBold(true);
        // The caption, and beside it a title bar's icon and buttons.
        QVERIFY(box->width() >= QFontMetrics(titleFont).horizontalAdvance(caption) + 100);
        if (details.isEmpty())
            return;
        auto *shown = box->findChild<QTextEdit *>();
        QVERIFY(shown && shown->isVisible());
        const QStringList lines = details.split(u'\n');
        // All detail lines fit without scrolling: five lines need five line spacings of viewport
        // height.
        QVERIFY(shown->viewport()->height() >= shown->fontMetrics().lineSpacing() * lines.size());
        for (const QString &line : lines)
            QVERIFY2(shown->viewport()->width() >= shown->fontMetrics().horizontalAdvance(line),
                     qPrintable(line));
    });
    if (details.isEmpty())
        UserPrompt::current().inform(form.get(), caption, text);
    else
        UserPrompt::current().askYesNo(form.get(), caption, text, details);
    // False if no modal box was up when the timer fired; the lambda's own failures are recorded
    // regardless.
    QVERIFY(looked);
}

// QTEST_MAIN makes the application and runs the slots in declaration order; the moc include is
// needed because the Q_OBJECT class lives in this file.
QTEST_MAIN(WindowLayoutTest)
#include "tst_windowlayout.moc"
