#pragma once

#include "unit/unitsnapshot.h"

#include <QList>
#include <QObject>
#include <QString>

#include <vector>

class QTabWidget;
class QWidget;
struct UnitData;

// Values the operator changed on a page and has not written to the unit. Each such page is
// marked on its tab ("Датчики *"), as values are typed and as reads and writes move what the
// unit is known to hold; before an action overwrites them the operator is asked, through
// UserPrompt, whether to go on.
class UnsentChanges : public QObject
{
    Q_OBJECT
public:
    UnsentChanges(const UnitData &data, QTabWidget &tabs, QObject *parent = nullptr);

    // A page whose values can wait to be written, on the tab that shows widget; the tab's text
    // is the page's name.
    void addPage(Snapshot::Page page, QWidget *widget);

    bool pending(Snapshot::Page page) const;

    // Asks "Незаписанные изменения на странице «...» будут потеряны. Продолжить?" when any of
    // the pages that would lose values holds any, naming each; true when nothing would be lost
    // or the operator said Yes. The question lets events run.
    bool mayLose(const QList<Snapshot::Page> &losing, QWidget *parent) const;

    // Every page that has values to lose.
    static QList<Snapshot::Page> allPages();

private:
    struct Page
    {
        Snapshot::Page page;
        QWidget *widget;
        QString name;
    };
    void showMarks();

    const UnitData &m_data;
    QTabWidget &m_tabs;
    std::vector<Page> m_pages;
};
