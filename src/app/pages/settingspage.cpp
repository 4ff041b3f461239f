/*
 * Builds the settings tab: a table over the settings model with read and write buttons under it,
 * input rules per row, and a date-time dialog for the two clock rows. Read asks the host first and
 * then runs readSettings through the host's operation runner; write runs writeSettings the same
 * way. The table reports each selected row into SelectedSettingsRow, which decides whether the
 * dialog opens.
 */
#include "settingspage.h"

#include "app/dialogs/tfdatetimeedit.h"
#include "app/guarded.h"
#include "app/widgets/settingstable.h"
#include "pagehost.h"
#include "pagewidgets.h"
#include "protocol/settingsmodel.h"
#include "protocol/settingsrows.h"
#include "protocol/settingswrite.h"
#include "unit/unitread.h"

#include <QVBoxLayout>

using namespace PageWidgets;

SettingsPage::SettingsPage(SettingsModel &settings, UnitIdentity &identity, PageHost &host,
                           QWidget *parent)
    : QWidget(parent), m_settings(settings), m_host(host)
{
    setObjectName(QStringLiteral("TabSheet1"));
    VLESetting = named(new SettingsTable(settings), "VLESetting");
    VLESetting->setAccessibleName(QStringLiteral("Параметры устройства"));
    Button1 = button("Button1", QStringLiteral("Считать"));
    Button2 = button("Button2", QStringLiteral("Записать"));

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->addWidget(VLESetting, 1);
    page->addLayout(buttonRow({Button1, Button2}));

    using namespace SettingsRows;
    for (const int row : {GsmStart, GprsStart})
        VLESetting->setEditMask(row, kTimeMask);
    for (const int row : {Phone1, Phone2, Phone3})
        VLESetting->setEditMask(row, kPhoneMask);
    for (const int row : {GsmLength, GprsLength})
        VLESetting->setDigitsOnly(row, true);
    // These two rows can't be typed into, so the ellipsis button and the dialog it opens are their
    // only way to change.
    for (const int row : {DeviceClock, ArchiveStart}) {
        VLESetting->setReadOnly(row, true);
        VLESetting->setEllipsisButton(row, true);
    }

    connect(Button1, &QPushButton::clicked, this, [this, &host, &settings, &identity] {
        guarded([&] {
            // mayOverwrite is false when the user won't lose this page's unsent values, or when
            // Button1 was disabled while the question was open.
            if (!host.mayOverwrite({Snapshot::Page::Settings}, Button1))
                return;
            host.runOperation(Button1, [&settings, &identity](UnitLink &link) {
                readSettings(link, settings, identity);
            });
        });
    });
    // Write asks nothing: it sends whatever the model holds.
    connect(Button2, &QPushButton::clicked, this, [this, &host, &settings] {
        guarded([&] {
            host.runOperation(Button2,
                              [&settings](UnitLink &link) { writeSettings(link, settings); });
        });
    });
    connect(VLESetting, &SettingsTable::rowSelected, this,
            [this](int row) { SelectedSettingsRow = row; });
    connect(VLESetting, &SettingsTable::editButtonClicked, this, [this](int row) {
        guarded([&] {
            // The row is stored before the call because editDateTimeRow reads SelectedSettingsRow
            // and takes no row of its own.
            SelectedSettingsRow = row;
            editDateTimeRow();
        });
    });
}

void SettingsPage::editDateTimeRow()
{
    // Any other row opens nothing, even when it reaches here through rowSelected.
    if (SelectedSettingsRow != SettingsRows::DeviceClock &&
        SelectedSettingsRow != SettingsRows::ArchiveStart)
        return;
    // The dialog has the window as its parent, so Qt frees it with the window at the latest.
    auto *dialog = new TFDateTimeEdit(m_settings, SelectedSettingsRow, m_host, window());
    dialog->show();
    dialog->showRowValue();
}
