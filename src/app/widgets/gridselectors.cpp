/*
 * Keeps one drop-down per column, placed on demand over a cell, and remembers for each the row it
 * covers and the text that cell had then. Clicks, the grid's key presses (through the event
 * filter), header resizes and model changes all arrive wrapped in guarded. place records the cell,
 * close writes the entry back through setCell, and dropOutdated hides without writing. m_closing
 * is shared by close and dropOutdated, so that focus moves caused by hiding a selector cannot run
 * either of them again.
 */
#include "gridselectors.h"

#include "app/guarded.h"
#include "cellselector.h"
#include "devices/textgrid.h"
#include "protocol/valuechecks.h"
#include "stringgrid.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopedValueRollback>

GridSelectors::GridSelectors(StringGrid &grid) : QObject(&grid), m_grid(grid)
{
    // A click only places a selector that is hidden; a shown one already covers its cell, and
    // placing it again would write its entry back and reset it.
    connect(&grid, &QAbstractItemView::clicked, this, [this](const QModelIndex &at) {
        guarded([&] {
            const CellSelector *selector = selectorFor(at.column());
            if (selector && !selector->isVisible())
                place(at.column(), at.row());
        });
    });
    grid.installEventFilter(this);
    connect(grid.horizontalHeader(), &QHeaderView::sectionResized, this,
            [this] { guarded([this] { followCells(); }); });
    // A cell changed under its open selector by something else (a parameter set loaded): the
    // selector's entry is out of date and must not be written back over the new text.
    connect(&grid.grid(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                guarded([&] { dropOutdated(topLeft, bottomRight); });
            });
}

void GridSelectors::dropOutdated(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    // close sets this before its own setCell, so the change it writes cannot drop the selector it
    // is closing.
    if (m_closing)
        return;
    for (CellSelector *selector : std::as_const(m_order)) {
        const int column = m_selectors.key(selector, -1);
        const int row = m_placedRow.value(selector, 0);
        // Skipped: a hidden selector, one whose cell lies outside the changed range, and one whose
        // cell still holds the text it had when placed, so a change elsewhere, or to the same
        // text, leaves it open.
        if (selector->isHidden() || column < topLeft.column() || column > bottomRight.column() ||
            row < topLeft.row() || row > bottomRight.row() ||
            m_grid.cell(column, row) == m_placedText.value(selector))
            continue;
        // Set while hiding: the focus leaving the selector runs its exit handler, by default
        // close, which then returns at once instead of writing the outdated entry back.
        const QScopedValueRollback closing(m_closing, true);
        const bool hadFocus = selector->hasFocus();
        if (selector->listOpen())
            selector->hidePopup();
        selector->hide();
        if (hadFocus)
            m_grid.setFocus();
    }
}

void GridSelectors::add(int column, CellSelector *selector, std::function<void()> closeUp,
                        std::function<void()> exit)
{
    m_selectors.insert(column, selector);
    m_order.append(selector);
    selector->hide();
    // Wraps the page's handler, or close of this selector when none was given, in guarded, for
    // both the list-closed and the focus-left signals.
    const auto handler = [this, selector](std::function<void()> given) {
        return [this, selector, given = std::move(given)] {
            guarded([&] {
                if (given)
                    given();
                else
                    close(selector);
            });
        };
    };
    connect(selector, &CellSelector::closedUp, this, handler(std::move(closeUp)));
    connect(selector, &CellSelector::exited, this, handler(std::move(exit)));
    connect(selector, &CellSelector::gridKey, this,
            [this, selector](int key, Qt::KeyboardModifiers modifiers) {
                guarded([&] { leaveByKey(selector, key, modifiers); });
            });
}

CellSelector *GridSelectors::selectorFor(int column) const
{
    return m_selectors.value(column);
}

bool GridSelectors::place(int column, int row)
{
    CellSelector *selector = selectorFor(column);
    // Row 0 is the heading row; rows past the grid's end get nothing either.
    if (!selector || row < 1 || row >= m_grid.rowCount())
        return false;
    // Another column's selector, if still shown, gives its entry back first.
    for (CellSelector *other : std::as_const(m_order)) {
        if (other != selector)
            close(other);
    }
    if (selector->isVisible())
        close(selector);

    cover(selector, column, row);
    QString entries;
    // The entries are joined as CR LF lines, the form in which ListIndexOf takes a list.
    for (int i = 0; i < selector->count(); ++i)
        entries += selector->itemText(i) + QStringLiteral("\r\n");
    const int entry = ValueChecks::ListIndexOf(m_grid.cell(column, row), entries);
    // An index not below count leaves no current entry, so closing the selector untouched writes
    // an empty text.
    selector->setCurrentIndex(entry < selector->count() ? entry : -1);
    // Recorded for close, followCells and dropOutdated: the row to write back into, and the text
    // that later changes are compared with.
    m_placedRow.insert(selector, row);
    m_placedText.insert(selector, m_grid.cell(column, row));
    selector->show();
    selector->raise();
    selector->setFocus();
    return true;
}

void GridSelectors::cover(CellSelector *selector, int column, int row)
{
    QWidget *host = selector->parentWidget();
    const QRect cell = m_grid.visualRect(m_grid.model()->index(row, column));
    const QPoint corner = m_grid.viewport()->mapTo(host, cell.topLeft());
    // Example: an 80 by 22 cell whose corner maps to (100, 50) in the host gives the selector 101,
    // 51, 81 wide and 23 high.
    selector->setGeometry(corner.x() + 1, corner.y() + 1, cell.width() + 1, cell.height() + 1);
}

void GridSelectors::followCells()
{
    for (CellSelector *selector : std::as_const(m_order)) {
        if (selector->isVisible())
            cover(selector, m_selectors.key(selector), m_placedRow.value(selector, 1));
    }
}

void GridSelectors::close(CellSelector *selector)
{
    // Hiding the selector moves the focus, which would close it a second time.
    if (m_closing || !selector || !selector->isVisible())
        return;
    const QScopedValueRollback closing(m_closing, true);
    // The cell it was placed over: the grid's current cell whenever the operator closes it,
    // and never a cell of another column.
    const int column = m_selectors.key(selector, -1);
    const int row = m_placedRow.value(selector, 0);
    if (column >= 0 && row > 0)
        m_grid.setCell(column, row, selector->currentText());
    selector->hide();
    m_grid.setFocus();
}

void GridSelectors::closeAll()
{
    for (CellSelector *selector : std::as_const(m_order))
        close(selector);
}

void GridSelectors::fitRows()
{
    for (const CellSelector *selector : std::as_const(m_order))
        m_grid.setRowHeights(selector->sizeHint().height());
}

void GridSelectors::leaveByKey(CellSelector *selector, int key, Qt::KeyboardModifiers modifiers)
{
    close(selector);
    // Any other key goes on to the grid after closing, so an arrow key both leaves the selector
    // and moves the current cell.
    if (key == Qt::Key_Escape)
        return;
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(&m_grid, &press);
}

bool GridSelectors::openAtCurrentCell()
{
    const QModelIndex current = m_grid.currentIndex();
    CellSelector *selector = selectorFor(current.column());
    if (!selector || !place(current.column(), current.row()))
        return false;
    // Opened from the keyboard, the list drops down at once; a selector placed by a click keeps
    // its list closed.
    selector->showPopup();
    return true;
}

bool GridSelectors::eventFilter(QObject *watched, QEvent *event)
{
    bool taken = false;
    guarded([&] {
        if (watched != &m_grid || event->type() != QEvent::KeyPress)
            return;
        const auto *press = static_cast<QKeyEvent *>(event);
        const bool opens =
            press->key() == Qt::Key_F2 || press->key() == Qt::Key_F4 ||
            press->key() == Qt::Key_Return || press->key() == Qt::Key_Enter ||
            press->key() == Qt::Key_Space ||
            (press->key() == Qt::Key_Down && press->modifiers().testFlag(Qt::AltModifier));
        if (opens)
            taken = openAtCurrentCell();
    });
    return taken || QObject::eventFilter(watched, event);
}
