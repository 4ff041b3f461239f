// The window as a screen reader sees it: every control the operator can reach has an accessible
// name (read as the control's name, not as its value), the labels that name a field are linked
// to it, and a value the operator changed and the unit does not hold yet says so in its
// accessible description, in a table's cell and in a field alike.
#include "app/dialogs/comparedialog.h"
#include "app/dialogs/tfdatetimeedit.h"
#include "app/pages/correctorspage.h"
#include "app/pages/sensorspage.h"
#include "app/pages/settingspage.h"
#include "app/widgets/cellselector.h"
#include "app/widgets/settingstable.h"
#include "app/widgets/stringgrid.h"
#include "devices/correctorsmodel.h"
#include "protocol/settingsrows.h"
#include "support/formfixture.h"
#include "support/widgetbyname.h"
#include "support/windowprobes.h"
#include "unit/unitsnapshot.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

void activate(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// Whether the operator can reach the control: it takes the focus or is pressed. A part of a
// control (a view's viewport, a date field's line of text) is the control's.
bool interactive(const QWidget *w)
{
    if (const QWidget *parent = w->parentWidget()) {
        if (parent->focusProxy() == w || w->focusProxy() == parent)
            return false;
        if (const auto *area = qobject_cast<const QAbstractScrollArea *>(parent);
            area && area->viewport() == w)
            return false;
    }
    return w->focusPolicy() != Qt::NoFocus || qobject_cast<const QAbstractButton *>(w);
}

// Whether a label names the control for a screen reader (its buddy).
bool labelled(QAccessibleInterface *control)
{
    return !control->relations(QAccessible::Label).isEmpty();
}

// The controls of the window that read as nothing, or as their value alone: "Edit5 (QLineEdit)".
// A drop-down list reads its value as its name on Linux, where a screen reader names it by the
// label linked to it or by the name given to it.
QStringList unnamedControls(const QWidget &root)
{
    QStringList unnamed;
    for (QWidget *w : root.findChildren<QWidget *>()) {
        // Shown on some page, or placed over a cell when the operator selects it.
        if (!(w->isVisibleTo(&root) || qobject_cast<CellSelector *>(w)) || !interactive(w))
            continue;
        QAccessibleInterface *control = QAccessible::queryAccessibleInterface(w);
        if (!control) {
            unnamed << w->objectName() + QStringLiteral(" (no interface)");
            continue;
        }
        const QString name = control->text(QAccessible::Name).trimmed();
        const QString value = control->text(QAccessible::Value).trimmed();
        const bool named = !w->accessibleName().trimmed().isEmpty() || labelled(control) ||
                           (!name.isEmpty() && name != value);
        if (!named)
            unnamed << QStringLiteral("%1 (%2)").arg(
                w->objectName(), QString::fromLatin1(w->metaObject()->className()));
    }
    return unnamed;
}

// The accessible description of a view's cell, as a screen reader asks for it.
QString cellDescription(QAbstractItemView *view, int row, int column)
{
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(view);
    if (!table || !table->tableInterface())
        return QStringLiteral("<no table>");
    QAccessibleInterface *cell = table->tableInterface()->cellAt(row, column);
    return cell ? cell->text(QAccessible::Description) : QStringLiteral("<no cell>");
}

const QString kChanged = QStringLiteral("Изменено");

} // namespace

class AccessibilityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shouldNameEveryControl_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("full mode") << QStringList{QStringLiteral("-pelnax")};
        QTest::newRow("modem-only mode") << QStringList{};
    }

    void shouldNameEveryControl()
    {
        QFETCH(QStringList, arguments);
        FormFixture f;
        auto form =
            f.start(arguments, {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")});
        activate(form.get());
        // Every page in turn: a page's controls are shown only while it is.
        auto *pages = widget<QTabWidget>(*form, "PageControl1");
        for (int page = 0; page < pages->count(); ++page) {
            if (!pages->isTabVisible(page))
                continue;
            pages->setCurrentIndex(page);
            const QStringList unnamed = unnamedControls(*form);
            QVERIFY2(unnamed.isEmpty(), qPrintable(pages->tabText(page) + QStringLiteral(": ") +
                                                   unnamed.join(QStringLiteral(", "))));
        }
        // The strip's buttons show only an icon: their names are what they do.
        for (const char *name : {"ButtonDefVals", "ButtonSaveParams", "ButtonCompare"}) {
            QAccessibleInterface *button =
                QAccessible::queryAccessibleInterface(widget<QToolButton>(*form, name));
            QCOMPARE(button->text(QAccessible::Name), widget<QToolButton>(*form, name)->toolTip());
        }
    }

    void shouldNameCellEditorsAndClockDialog()
    {
        FormFixture f;
        auto form = f.start({QStringLiteral("-pelnax")});
        activate(form.get());
        // A value being typed is named by its row's key.
        SettingsTable *table = form->settingsPage()->VLESetting;
        table->setFocus();
        table->setCurrentIndex(table->model()->index(SettingsRows::Phone1, 1));
        QTest::keyClick(table, Qt::Key_F2);
        QLineEdit *editor = openEditor(table);
        QVERIFY(editor);
        QCOMPARE(QAccessible::queryAccessibleInterface(editor)->text(QAccessible::Name),
                 QStringLiteral("Номер телефона 1"));
        QTest::keyClick(editor, Qt::Key_Escape);

        // The clock row's button and the dialog it opens.
        table->setCurrentIndex(table->model()->index(SettingsRows::DeviceClock, 1));
        auto *ellipsis =
            table->viewport()->findChild<QToolButton *>(QStringLiteral("EllipsisButton"));
        QVERIFY(ellipsis);
        QVERIFY(unnamedControls(*table).isEmpty());
        QTest::mouseClick(ellipsis, Qt::LeftButton);
        auto *dialog = form->findChild<TFDateTimeEdit *>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        const QStringList unnamed = unnamedControls(*dialog);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
        dialog->close();

        // A corrector's serial number being typed: the column's heading and the connector.
        StringGrid *grid = form->correctorsPage()->StringGrid2;
        widget<QTabWidget>(*form, "PageControl1")->setCurrentWidget(form->correctorsPage());
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(1, CorrectorsModel::SerialColumn));
        QTest::keyClicks(grid, QStringLiteral("1"));
        editor = openEditor(grid);
        QVERIFY(editor);
        QCOMPARE(QAccessible::queryAccessibleInterface(editor)->text(QAccessible::Name),
                 QStringLiteral("Серийный номер, X10"));
    }

    void shouldNameCompareDialogControls()
    {
        FormFixture f;
        auto form = f.start({QStringLiteral("-pelnax")});
        UnitSnapshot file = Snapshot::of(form->unitData(), QDateTime::currentDateTime());
        file.values[0] = QStringLiteral("internet.example.net");
        CompareDialog dialog(
            form->unitData(), file, f.dir.filePath(QStringLiteral("unit.ini")),
            [](const QStringList &, const QStringList &) {}, form.get());
        activate(&dialog);
        QCOMPARE(dialog.CompareTable->rowCount(), 1);
        const QStringList unnamed = unnamedControls(dialog);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }

    void shouldLinkLabelsToTheirFields_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("name"); // the field's accessible name; empty: none given
        QTest::newRow("port") << "Label1"
                              << "CmbComNum"
                              << "№ COM порта";
        QTest::newRow("speed") << "Label2"
                               << "ComboBox1"
                               << "Скорость";
        QTest::newRow("battery voltage") << "Label3"
                                         << "Label5"
                                         << "";
        QTest::newRow("threshold") << "Label4"
                                   << "Edit5"
                                   << "Пороговое напряжение, В.";
        QTest::newRow("threshold reaction") << "Label6"
                                            << "ComboBox6"
                                            << "Реакция при достижении порогового напряжения";
        QTest::newRow("poll period") << "Label8"
                                     << "Edit6"
                                     << "Период опроса датчиков, сек.";
    }

    void shouldLinkLabelsToTheirFields()
    {
        QFETCH(QString, label);
        QFETCH(QString, field);
        QFETCH(QString, name);
        FormFixture f;
        auto form = f.start({QStringLiteral("-pelnax")});
        auto *labelWidget = widget<QLabel>(*form, label.toLatin1().constData());
        auto *fieldWidget = widget<QWidget>(*form, field.toLatin1().constData());
        QCOMPARE(labelWidget->buddy(), fieldWidget);

        // A screen reader finds the label through the field's relations.
        QAccessibleInterface *fieldFace = QAccessible::queryAccessibleInterface(fieldWidget);
        bool byLabel = false;
        for (const auto &[other, relation] : fieldFace->relations(QAccessible::Label))
            byLabel = byLabel || other->object() == labelWidget;
        QVERIFY(byLabel);
        QCOMPARE(fieldWidget->accessibleName(), name);
    }

    void shouldSayChangedInDescription()
    {
        FormFixture f;
        auto form = f.start({QStringLiteral("-pelnax")});
        activate(form.get());
        auto *pages = widget<QTabWidget>(*form, "PageControl1");

        // A row of the settings table typed into; the next one left as it was.
        SettingsTable *table = form->settingsPage()->VLESetting;
        typeIntoCell(table, table->model()->index(0, 1), QStringLiteral("internet.ru"));
        QVERIFY(cellDescription(table, 0, 1).startsWith(kChanged));
        QCOMPARE(cellDescription(table, 1, 1), QString());
        // Typed back to what the unit holds (nothing yet): no longer changed.
        table->setCurrentIndex(table->model()->index(0, 1));
        QTest::keyClick(table, Qt::Key_F2);
        QLineEdit *editor = openEditor(table);
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(cellDescription(table, 0, 1), QString());

        // A corrector's serial number in the grid.
        pages->setCurrentWidget(form->correctorsPage());
        StringGrid *grid = form->correctorsPage()->StringGrid2;
        typeIntoCell(grid, grid->model()->index(1, CorrectorsModel::SerialColumn),
                     QStringLiteral("100235"));
        QVERIFY(cellDescription(grid, 1, CorrectorsModel::SerialColumn).startsWith(kChanged));
        QCOMPARE(cellDescription(grid, 2, CorrectorsModel::SerialColumn), QString());

        // A field of the sensors page, and back.
        pages->setCurrentWidget(form->sensorsPage());
        QLineEdit *threshold = form->sensorsPage()->Edit5;
        QAccessibleInterface *field = QAccessible::queryAccessibleInterface(threshold);
        QCOMPARE(field->text(QAccessible::Description), QString());
        threshold->setFocus();
        QTest::keyClicks(threshold, QStringLiteral("3,6"));
        QVERIFY(field->text(QAccessible::Description).startsWith(kChanged));
        QTest::keyClick(threshold, Qt::Key_Backspace);
        QTest::keyClick(threshold, Qt::Key_Backspace);
        QTest::keyClick(threshold, Qt::Key_Backspace);
        QCOMPARE(field->text(QAccessible::Description), QString());
    }
};

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
