// Colours that mean something, on a light and on a dark palette: the changed values' blue (the
// settings table, a grid's cell, the sensors page's fields) and the log's red, green and blue.
// On a light palette they are painted exactly as ever; on a dark one (chosen before the
// window opens or while it runs) what is painted reaches a contrast of 4.5:1 against the
// background it is painted on. A changed value is also underlined. The texts are drawn without
// antialiasing, so a colour painted is a colour found in the window's pixels as it is.
#include "app/logcolors.h"
#include "app/pages/correctorspage.h"
#include "app/pages/sensorspage.h"
#include "app/pages/settingspage.h"
#include "app/widgets/readablecolor.h"
#include "app/widgets/settingstable.h"
#include "app/widgets/stringgrid.h"
#include "devices/correctorsmodel.h"
#include "support/darkpalette.h"
#include "support/formfixture.h"
#include "support/widgetbyname.h"
#include "support/windowprobes.h"

#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

namespace {

// The palette of a light desktop: the style's own.
QPalette light()
{
    return QApplication::style()->standardPalette();
}

// The commonest colour of the area: what the text is painted on.
// The commonest colour in the area other than the ink's: on a face drawn as a gradient each row
// has a colour of its own, so in a narrow field the text's own colour may be the commonest.
QColor background(const QImage &image, const QRect &area, const QColor &ink = {})
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!ink.isValid() || image.pixel(x, y) != ink.rgb())
                ++counts[image.pixel(x, y)];
    QRgb commonest = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            commonest = it.key();
        }
    }
    return QColor::fromRgb(commonest);
}

// What is painted in the colour: how many pixels, how wide all of them reach, and the longest
// unbroken horizontal line of them (an underline is as long as the text is wide).
struct Ink
{
    int pixels = 0;
    int width = 0;
    int longestLine = 0;
};

Ink inkOf(const QImage &image, const QRect &area, const QColor &colour)
{
    Ink ink;
    int left = area.right() + 1;
    int right = area.left() - 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int line = 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            if (QColor::fromRgb(image.pixel(x, y)) != colour) {
                line = 0;
                continue;
            }
            ++ink.pixels;
            left = std::min(left, x);
            right = std::max(right, x);
            ink.longestLine = std::max(ink.longestLine, ++line);
        }
    }
    ink.width = std::max(0, right - left + 1);
    return ink;
}

// What a widget shows, one image pixel to one widget pixel.
QImage shot(QWidget *widget)
{
    QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return image.scaled(widget->size());
}

void activate(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// Where a changed value is painted, and in which colour the window paints it.
struct Painted
{
    QImage image;
    QRect area;
    QColor colour;
};

enum class Place { SettingsRow, CorrectorCell, ThresholdField, ReactionList };

// Changes the value at the place as the operator would.
void changeValue(TForm1 &form, Place place)
{
    auto *pages = widget<QTabWidget>(form, "PageControl1");
    switch (place) {
    case Place::SettingsRow: {
        SettingsTable *table = form.settingsPage()->VLESetting;
        pages->setCurrentWidget(form.settingsPage());
        typeIntoCell(table, table->model()->index(0, 1), QStringLiteral("internet.ru"));
        // Moved away, so the cell is not drawn selected.
        table->setCurrentIndex(table->model()->index(3, 1));
        break;
    }
    case Place::CorrectorCell: {
        StringGrid *grid = form.correctorsPage()->StringGrid2;
        pages->setCurrentWidget(form.correctorsPage());
        typeIntoCell(grid, grid->model()->index(1, CorrectorsModel::SerialColumn),
                     QStringLiteral("100235"));
        grid->setCurrentIndex(grid->model()->index(2, CorrectorsModel::TypeColumn));
        break;
    }
    case Place::ThresholdField: {
        SensorsPage *page = form.sensorsPage();
        pages->setCurrentWidget(page);
        page->Edit5->setFocus();
        QTest::keyClicks(page->Edit5, QStringLiteral("3,6"));
        page->Edit6->setFocus();
        break;
    }
    case Place::ReactionList: {
        SensorsPage *page = form.sensorsPage();
        pages->setCurrentWidget(page);
        page->ComboBox6->setFocus();
        QTest::keyClick(page->ComboBox6, Qt::Key_Down);
        page->Edit6->setFocus();
        break;
    }
    }
}

// Where the changed value is painted, and in which colour the window paints it.
Painted paintedAt(TForm1 &form, Place place)
{
    switch (place) {
    case Place::SettingsRow: {
        SettingsTable *table = form.settingsPage()->VLESetting;
        const QModelIndex apn = table->model()->index(0, 1);
        return {shot(table->viewport()), table->visualRect(apn),
                apn.data(Qt::ForegroundRole).value<QBrush>().color()};
    }
    case Place::CorrectorCell: {
        StringGrid *grid = form.correctorsPage()->StringGrid2;
        const QModelIndex serial = grid->model()->index(1, CorrectorsModel::SerialColumn);
        return {shot(grid->viewport()), grid->visualRect(serial),
                serial.data(Qt::ForegroundRole).value<QBrush>().color()};
    }
    case Place::ThresholdField: {
        QLineEdit *field = form.sensorsPage()->Edit5;
        return {shot(field), field->rect().adjusted(2, 2, -2, -2),
                field->palette().color(QPalette::Text)};
    }
    case Place::ReactionList: {
        QComboBox *list = form.sensorsPage()->ComboBox6;
        // The text, not the arrow.
        return {shot(list), list->rect().adjusted(2, 2, -20, -2),
                list->palette().color(QPalette::ButtonText)};
    }
    }
    return {};
}

// The window's colours after a palette chosen before it opened or while it runs.
void choosePalette(const QPalette &palette)
{
    QApplication::setPalette(palette);
    QCoreApplication::processEvents();
}

// The palettes every colour is tried on: chosen before the window starts, or while it runs
// (after the value or line is shown).
struct PaletteCase
{
    const char *name;
    QPalette palette;
    bool whileRunning;
    bool dark;
};

QList<PaletteCase> paletteCases()
{
    return {
        {"light", light(), false, false},
        {"Fusion dark", fusionDarkPalette(), false, true},
        {"black", greyDarkPalette(0), false, true},
        {"dim grey", greyDarkPalette(88), false, true},
        {"Fusion dark chosen while running", fusionDarkPalette(), true, true},
    };
}

} // namespace

class DarkPaletteTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QApplication::setStyle(QStringLiteral("fusion"));
        QFont plain = QApplication::font();
        plain.setStyleStrategy(QFont::NoAntialias);
        QApplication::setFont(plain);
    }

    void cleanup() { choosePalette(light()); }

    void shouldPaintChangedValuesReadably_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<bool>("whileRunning"); // chosen after the value was changed
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("place");
        const QList<PaletteCase> palettes = paletteCases();
        const struct
        {
            const char *name;
            Place place;
        } places[] = {
            {"settings row", Place::SettingsRow},
            {"corrector cell", Place::CorrectorCell},
            {"threshold field", Place::ThresholdField},
            {"reaction list", Place::ReactionList},
        };
        for (const auto &p : palettes)
            for (const auto &where : places)
                QTest::addRow("%s, %s", p.name, where.name)
                    << p.palette << p.whileRunning << p.dark << int(where.place);
    }

    void shouldPaintChangedValuesReadably()
    {
        QFETCH(QPalette, palette);
        QFETCH(bool, whileRunning);
        QFETCH(bool, dark);
        QFETCH(int, place);

        if (!whileRunning)
            choosePalette(palette);
        FormFixture f;
        auto form = f.start({QStringLiteral("-pelnax")});
        form->resize(700, 663);
        activate(form.get());
        changeValue(*form, Place(place));
        if (whileRunning)
            choosePalette(palette);
        const Painted painted = paintedAt(*form, Place(place));

        const QColor under = background(painted.image, painted.area, painted.colour);
        const Ink ink = inkOf(painted.image, painted.area, painted.colour);
        QVERIFY2(ink.pixels > 10, qPrintable(painted.colour.name()));
        if (dark) {
            QVERIFY2(ReadableColor::isDark(under), qPrintable(under.name()));
            const double ratio = ReadableColor::contrast(painted.colour, under);
            QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3")
                                                  .arg(painted.colour.name(), under.name())
                                                  .arg(ratio)));
        } else {
            QCOMPARE(painted.colour, QColor(0, 0, 255));
        }
        // Underlined: one unbroken line as wide as the text.
        QVERIFY2(ink.longestLine >= ink.width - 1 && ink.width > 10,
                 qPrintable(QStringLiteral("line %1 of %2").arg(ink.longestLine).arg(ink.width)));
    }

    void shouldLeaveUnchangedValuesPlain()
    {
        FormFixture f;
        auto form = f.start({QStringLiteral("-pelnax")});
        activate(form.get());
        // A corrector's type has nothing to differ from: never a changed value.
        StringGrid *grid = form->correctorsPage()->StringGrid2;
        widget<QTabWidget>(*form, "PageControl1")->setCurrentWidget(form->correctorsPage());
        form->unitData().correctors.setCell(CorrectorsModel::TypeColumn, 1,
                                            QStringLiteral("GasCor-100"));
        const QModelIndex type = grid->model()->index(1, CorrectorsModel::TypeColumn);
        QVERIFY(!type.data(Qt::ForegroundRole).isValid());
        const Ink ink = inkOf(shot(grid->viewport()), grid->visualRect(type),
                              grid->palette().color(QPalette::Text));
        QVERIFY(ink.pixels > 10);
        QVERIFY2(ink.longestLine < ink.width / 2,
                 qPrintable(QStringLiteral("line %1 of %2").arg(ink.longestLine).arg(ink.width)));
    }

    void shouldPaintLogLinesReadably_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<bool>("whileRunning"); // chosen after the line was shown
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("colour");
        QList<PaletteCase> palettes = paletteCases();
        palettes.append({"light again after dark", light(), true, false});
        const struct
        {
            const char *name;
            int colour;
        } colours[] = {
            {"red", LogColor::Red},
            {"green", LogColor::Green},
            {"blue", LogColor::Blue},
        };
        for (const auto &p : palettes)
            for (const auto &c : colours)
                QTest::addRow("%s, %s", p.name, c.name)
                    << p.palette << p.whileRunning << p.dark << c.colour;
    }

    void shouldPaintLogLinesReadably()
    {
        QFETCH(QPalette, palette);
        QFETCH(bool, whileRunning);
        QFETCH(bool, dark);
        QFETCH(int, colour);

        // "Light again": the line is shown on a dark palette first.
        choosePalette(whileRunning ? (dark ? light() : fusionDarkPalette()) : palette);
        FormFixture f;
        auto form = f.start({QStringLiteral("-pelnax")});
        activate(form.get());
        form->activityLog().log(QStringLiteral("ЖЖЖЖ ШШШШ 1111"), colour);
        // Typed after it: the pane's own text colour.
        auto *pane = widget<QTextEdit>(*form, "LogRichEdit");
        if (whileRunning)
            choosePalette(palette);
        QTRY_VERIFY(pane->updatesEnabled());
        QCOMPARE(pane->currentCharFormat().foreground().color(), pane->palette().text().color());

        const QTextBlock line = pane->document()->lastBlock();
        const QColor used = line.begin().fragment().charFormat().foreground().color();
        const QImage image = shot(pane->viewport());
        const QRect area = pane->viewport()->rect();
        const QColor under = background(image, area);
        QVERIFY2(inkOf(image, area, used).pixels > 20, qPrintable(used.name()));
        if (dark) {
            const double ratio = ReadableColor::contrast(used, under);
            QVERIFY2(ratio >= 4.5,
                     qPrintable(
                         QStringLiteral("%1 on %2: %3").arg(used.name(), under.name()).arg(ratio)));
        } else {
            QCOMPARE(used, LogColor::toQColor(colour));
        }
    }
};

QTEST_MAIN(DarkPaletteTest)
#include "tst_darkpalette.moc"
