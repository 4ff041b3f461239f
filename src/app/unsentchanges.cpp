/*
 * Keeps the tab captions of the registered pages marked while their models hold unsent changes,
 * and asks before those changes are lost. Any dataChanged or modelReset on the three models, or
 * fieldsChanged on the sensors model, re-marks every registered tab from the models'
 * hasUnsentChanges. mayLose names affected pages in registration order, using the captions
 * recorded by addPage. It asks through UserPrompt::current() with No as the default answer.
 */
#include "unsentchanges.h"

#include "app/apptitle.h"
#include "app/guarded.h"
#include "app/userprompt.h"
#include "unit/unitdata.h"

#include <QTabWidget>

namespace {

// Appended to a page's recorded name while it holds unsent values.
const QString kMark = QStringLiteral(" *");

} // namespace

UnsentChanges::UnsentChanges(const UnitData &data, QTabWidget &tabs, QObject *parent)
    : QObject(parent), m_data(data), m_tabs(tabs)
{
    const auto watch = [this](const QAbstractItemModel *model) {
        const auto again = [this] {
            guarded([this] { showMarks(); });
        };
        connect(model, &QAbstractItemModel::dataChanged, this, again);
        connect(model, &QAbstractItemModel::modelReset, this, again);
    };
    watch(&data.settings);
    watch(&data.sensors);
    watch(&data.correctors);
    connect(&data.sensors, &SensorsModel::fieldsChanged, this,
            [this] { guarded([this] { showMarks(); }); });
}

void UnsentChanges::addPage(Snapshot::Page page, QWidget *widget)
{
    // If the widget is not a tab yet, indexOf gives -1 and the recorded name is empty.
    m_pages.push_back({page, widget, m_tabs.tabText(m_tabs.indexOf(widget))});
    showMarks();
}

QList<Snapshot::Page> UnsentChanges::allPages()
{
    return {Snapshot::Page::Settings, Snapshot::Page::Sensors, Snapshot::Page::Correctors};
}

bool UnsentChanges::pending(Snapshot::Page page) const
{
    switch (page) {
    case Snapshot::Page::Settings:
        return m_data.settings.hasUnsentChanges();
    case Snapshot::Page::Sensors:
        return m_data.sensors.hasUnsentChanges();
    case Snapshot::Page::Correctors:
        return m_data.correctors.hasUnsentChanges();
    case Snapshot::Page::None:
        break;
    }
    return false;
}

bool UnsentChanges::mayLose(const QList<Snapshot::Page> &losing, QWidget *parent) const
{
    QStringList names;
    for (const Page &page : m_pages) {
        // A page counts only when it is both registered and listed in losing. For example, losing
        // {Sensors} with sensors pending gives one name and the singular wording.
        if (losing.contains(page.page) && pending(page.page))
            names << QStringLiteral("«") + page.name + QStringLiteral("»");
    }
    if (names.isEmpty())
        return true;
    const QString where =
        names.size() == 1 ? QStringLiteral("на странице ") : QStringLiteral("на страницах ");
    return UserPrompt::current().askYesNo(parent, appTitle(),
                                          QStringLiteral("Незаписанные изменения ") + where +
                                              names.join(QStringLiteral(", ")) +
                                              QStringLiteral(" будут потеряны. Продолжить?"),
                                          QString(), DefaultAnswer::No);
}

void UnsentChanges::showMarks()
{
    for (const Page &page : m_pages) {
        const int tab = m_tabs.indexOf(page.widget);
        // A tab that has been removed since registration is skipped.
        if (tab < 0)
            continue;
        const QString text = pending(page.page) ? page.name + kMark : page.name;
        // The text is set only when it differs from what the tab already shows.
        if (m_tabs.tabText(tab) != text)
            m_tabs.setTabText(tab, text);
    }
}
