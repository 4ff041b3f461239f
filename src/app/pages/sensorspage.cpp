/*
 * Builds the sensors tab: a grid bound to SensorsModel, fields for battery voltage, threshold, its
 * reaction and the polling period, and read and write buttons. Field edits go straight into the
 * model, and the model's fieldsChanged brings values back through showFields, which also marks
 * fields that differ from the last read. The grid's alarm and reaction cells are edited only
 * through two CellSelector combos that GridSelectors places over the selected cell and closes when
 * their list closes or focus leaves. A read asks the host before overwriting unsent changes; a
 * write runs without asking.
 */
#include "sensorspage.h"

#include "app/guarded.h"
#include "app/widgets/cellselector.h"
#include "app/widgets/changedvalue.h"
#include "app/widgets/cutlabel.h"
#include "app/widgets/gridselectors.h"
#include "app/widgets/gridtextdelegate.h"
#include "app/widgets/stringgrid.h"
#include "devices/sensorsmodel.h"
#include "devices/sensorsops.h"
#include "pagehost.h"
#include "pagewidgets.h"
#include "protocol/valuewords.h"

#include <QEvent>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace PageWidgets;

SensorsPage::SensorsPage(SensorsModel &sensors, PageHost &host, QWidget *parent)
    : QWidget(parent), m_sensors(sensors), m_host(host)
{
    setObjectName(QStringLiteral("TabSheet3"));
    StringGrid1 = named(new StringGrid(sensors), "StringGrid1");
    StringGrid1->setColumnWidths({64, 131, 138, 192});
    StringGrid1->setAccessibleName(QStringLiteral("Датчики"));
    // The alarm contacts and reactions: 2 px in and 4 px down, blue where they differ from the
    // unit. They are chosen with the selectors, never typed.
    auto *cells = new GridTextDelegate(QPoint(2, 4), StringGrid1);
    // Only these two columns get the delegate; the other columns keep the grid's default drawing.
    for (const int column : {SensorsModel::AlarmColumn, SensorsModel::ReactionColumn})
        StringGrid1->setItemDelegateForColumn(column, cells);
    m_selectors = new GridSelectors(*StringGrid1);
    ComboBox2 =
        named(new CellSelector({ValueWords::closingSignal(), ValueWords::openingSignal()}, this),
              "ComboBox2");
    // ComboBox3 and ComboBox6 take the same list, SensorsModel::kReactions, so the index the model
    // keeps for the threshold reaction is the row ComboBox6 shows and the row it reports.
    ComboBox3 = named(new CellSelector(SensorsModel::kReactions, this), "ComboBox3");
    ComboBox2->setAccessibleName(QStringLiteral("Сигнал тревоги"));
    ComboBox3->setAccessibleName(QStringLiteral("Реакция на срабатывание"));

    Label3 = named(new QLabel(QStringLiteral("Напряжение батареи:")), "Label3");
    // The battery voltage as the unit gives it: an odd reply, however long, never widens the
    // window.
    Label5 = named(new CutLabel, "Label5");
    Label4 = named(new QLabel(QStringLiteral("Пороговое напряжение:")), "Label4");
    Edit5 = named(new QLineEdit, "Edit5");
    Edit5->setMaximumWidth(60);
    Label7 = named(new QLabel(QStringLiteral("В.")), "Label7");
    Label6 = named(new QLabel(QStringLiteral("Реакция при достижении порогового напряжения:")),
                   "Label6");
    // dropDownList leaves no current item (index -1) until showFields sets one.
    ComboBox6 = dropDownList("ComboBox6", SensorsModel::kReactions);
    // As wide as its longest reaction, not as the window: the grid takes a wider window's room.
    ComboBox6->setSizePolicy(QSizePolicy::Fixed, ComboBox6->sizePolicy().verticalPolicy());
    Label8 = named(new QLabel(QStringLiteral("Период опроса датчиков:")), "Label8");
    Edit6 = named(new QLineEdit, "Edit6");
    Edit6->setMaximumWidth(60);
    // Only digits are accepted, and empty text too; Edit5 has no validator, so any text it gets
    // reaches setThreshold.
    Edit6->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit6));
    Label9 = named(new QLabel(QStringLiteral("сек.")), "Label9");
    Button9 = button("Button9", QStringLiteral("Считать"));
    Button10 = button("Button10", QStringLiteral("Записать"));
    Label3->setBuddy(Label5);
    // Gives Edit5 the accessible name "Пороговое напряжение, В.": the label trimmed, its colon
    // chopped, then a comma and the unit.
    labelField(Label4, Edit5, Label7->text());
    labelField(Label6, ComboBox6);
    labelField(Label8, Edit6, Label9->text());

    // Column 3 takes all spare width, so columns 0 to 2 keep their natural widths; ComboBox6 spans
    // columns 1 to 3.
    auto *values = new QGridLayout;
    values->setVerticalSpacing(2);
    values->addWidget(Label3, 0, 0);
    values->addWidget(Label5, 0, 1, 1, 2);
    values->addWidget(Label4, 1, 0);
    values->addWidget(Edit5, 1, 1);
    values->addWidget(Label7, 1, 2);
    values->addWidget(Label6, 2, 0);
    values->addWidget(ComboBox6, 2, 1, 1, 3);
    values->addWidget(Label8, 3, 0);
    values->addWidget(Edit6, 3, 1);
    values->addWidget(Label9, 3, 2);
    values->setColumnStretch(3, 1);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    // Stretch 1: spare height goes to the grid.
    page->addWidget(StringGrid1, 1);
    page->addLayout(values);
    page->addLayout(buttonRow({Button9, Button10}));

    m_selectors->add(
        SensorsModel::AlarmColumn, ComboBox2, [this] { ComboBox2CloseUp(); },
        [this] { ComboBox2Exit(); });
    m_selectors->add(
        SensorsModel::ReactionColumn, ComboBox3, [this] { ComboBox3CloseUp(); },
        [this] { ComboBox3Exit(); });
    m_selectors->fitRows();

    // Filled once from the model before any signal is connected.
    showFields();
    connect(&sensors, &SensorsModel::fieldsChanged, this,
            [this] { guarded([this] { showFields(); }); });
    // textEdited fires only on the operator's typing, not on setText, so showFields writing a
    // model value back does not feed into the model again.
    connect(Edit5, &QLineEdit::textEdited, this,
            [&sensors](const QString &text) { guarded([&] { sensors.setThreshold(text); }); });
    connect(Edit6, &QLineEdit::textEdited, this,
            [&sensors](const QString &text) { guarded([&] { sensors.setSamplePeriod(text); }); });
    // activated fires only on the operator's choice, not on setCurrentIndex from showFields.
    connect(ComboBox6, &QComboBox::activated, this,
            [&sensors](int index) { guarded([&] { sensors.setThresholdReaction(index); }); });

    connect(Button9, &QPushButton::clicked, this, [this] { guarded([this] { Button9Click(); }); });
    connect(Button10, &QPushButton::clicked, this,
            [this] { guarded([this] { Button10Click(); }); });

    connect(StringGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                guarded([&] { StringGrid1SelectCell(current.column(), current.row()); });
            });
}

void SensorsPage::Button9Click()
{
    // Stops here when the host says not to overwrite the page's unsent changes.
    if (!m_host.mayOverwrite({Snapshot::Page::Sensors}, Button9))
        return;
    m_host.runOperation(Button9,
                        [&sensors = m_sensors](UnitLink &link) { readSensors(link, sensors); });
}

void SensorsPage::Button10Click()
{
    // A write overwrites none of the operator's values, so the host is not asked.
    m_host.runOperation(Button10,
                        [&sensors = m_sensors](UnitLink &link) { writeSensors(link, sensors); });
}

void SensorsPage::StringGrid1SelectCell(int ACol, int ARow)
{
    // Selecting is always allowed; a state cell gets no selector and stays read-only.
    m_selectors->place(ACol, ARow);
}

void SensorsPage::ComboBox2CloseUp()
{
    m_selectors->close(ComboBox2);
}

void SensorsPage::ComboBox2Exit()
{
    m_selectors->close(ComboBox2);
}

void SensorsPage::ComboBox3CloseUp()
{
    m_selectors->close(ComboBox3);
}

void SensorsPage::ComboBox3Exit()
{
    m_selectors->close(ComboBox3);
}

void SensorsPage::showFields()
{
    Label5->showText(m_sensors.battery());
    // setText only when the text differs: echoing back what the operator just typed would
    // otherwise move the cursor to the end.
    if (Edit5->text() != m_sensors.threshold())
        Edit5->setText(m_sensors.threshold());
    if (Edit6->text() != m_sensors.samplePeriod())
        Edit6->setText(m_sensors.samplePeriod());
    // A reaction index of -1 leaves ComboBox6 with no item shown.
    ComboBox6->setCurrentIndex(m_sensors.thresholdReaction());
    // A field that differs from what the unit was last read to hold is shown as changed.
    ChangedValue::markField(Edit5, m_sensors.thresholdChanged());
    ChangedValue::markField(ComboBox6, m_sensors.thresholdReactionChanged());
    ChangedValue::markField(Edit6, m_sensors.samplePeriodChanged());
}

void SensorsPage::changeEvent(QEvent *event)
{
    // The grid's rows are as tall as the selectors placed into its cells, in the window's font.
    if (event->type() == QEvent::FontChange && m_selectors)
        m_selectors->fitRows();
    // The changed fields' colour is chosen against the palette's background.
    if (event->type() == QEvent::PaletteChange && Edit6)
        guarded([this] { showFields(); });
    QWidget::changeEvent(event);
}
