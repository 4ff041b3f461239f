#include "stringgrid.h"

#include "app/guarded.h"
#include "devices/textgrid.h"
#include "modelpresentation.h"

#include <QEvent>
#include <QHeaderView>

#include <algorithm>
#include <numeric>

namespace {

// Room beside a cell's text: the text's inset, a little air on the right and the grid line.
constexpr int kTextPadding = 10;

} // namespace

StringGrid::StringGrid(TextGrid &grid, QWidget *parent)
    : QTableView(parent), m_grid(grid),
      m_presentation(new ModelPresentation(TextGrid::ChangedRole, palette(), this))
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Only when the texts need more than the grid has.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_presentation->isFixed = [](const QModelIndex &index) {
        return index.row() == 0 || index.column() == 0;
    };
    m_presentation->setSourceModel(&grid);
    setModel(m_presentation);
    // A read or a detection may bring a longer text than the grid was laid out for.
    const auto refit = [this] {
        guarded([this] { fitColumns(); });
    };
    connect(&grid, &QAbstractItemModel::modelReset, this, refit);
    connect(&grid, &QAbstractItemModel::dataChanged, this, refit);
}

QString StringGrid::cell(int column, int row) const
{
    return m_grid.cell(column, row);
}

void StringGrid::setCell(int column, int row, const QString &text)
{
    m_grid.setCell(column, row, text);
}

int StringGrid::rowCount() const
{
    return m_grid.rowCount();
}

int StringGrid::columnCount() const
{
    return m_grid.columnCount();
}

void StringGrid::setColumnWidths(const QList<int> &widths)
{
    m_layoutWidths = widths.mid(0, columnCount());
    for (int c = 0; c < m_layoutWidths.size(); ++c)
        setColumnWidth(c, m_layoutWidths[c]);
    fitColumns();
}

int StringGrid::neededColumnWidth(int column) const
{
    int widest = 0;
    for (int r = 0; r < rowCount(); ++r)
        widest = std::max(widest, fontMetrics().horizontalAdvance(cell(column, r)));
    return widest + kTextPadding;
}

void StringGrid::fitColumns()
{
    const int columns = int(m_layoutWidths.size());
    if (columns == 0)
        return;
    QList<int> needed(columns);
    QList<int> widths(columns);
    for (int c = 0; c < columns; ++c) {
        needed[c] = neededColumnWidth(c);
        widths[c] = std::max(m_layoutWidths[c], needed[c]);
    }
    // A grid not shown yet has no width of its own: it keeps the widths it was laid out with.
    const int room = isVisible() ? viewport()->width() : 0;
    const int total = std::accumulate(widths.cbegin(), widths.cend(), 0);
    if (room == 0) {
        // Nothing to share out or to give up.
    } else if (total < room) {
        // Shared out in the layout's proportions, rounded down: at the window's first size the
        // columns stay as they were laid out, give or take a pixel.
        const int laidOut = std::accumulate(m_layoutWidths.cbegin(), m_layoutWidths.cend(), 0);
        const int spare = room - total;
        for (int c = 0; c < columns; ++c)
            widths[c] += spare * m_layoutWidths[c] / laidOut;
    } else if (total > room) {
        QList<int> slack(columns);
        for (int c = 0; c < columns; ++c)
            slack[c] = widths[c] - needed[c];
        const int allSlack = std::accumulate(slack.cbegin(), slack.cend(), 0);
        const int givenUp = std::min(total - room, allSlack);
        if (allSlack > 0) {
            int left = givenUp;
            for (int c = 0; c < columns; ++c) {
                // Rounded up, so the columns give up all they must; never below the text.
                const int share = std::min(
                    {slack[c], left, int((qint64(givenUp) * slack[c] + allSlack - 1) / allSlack)});
                widths[c] -= share;
                left -= share;
            }
        }
    }
    for (int c = 0; c < columns; ++c) {
        if (columnWidth(c) != widths[c])
            setColumnWidth(c, widths[c]);
    }
}

void StringGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    guarded([this] { fitColumns(); });
}

void StringGrid::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    guarded([this] { fitColumns(); });
}

void StringGrid::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange && m_presentation)
        guarded([this] { m_presentation->followPalette(palette()); });
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        guarded([this] { fitColumns(); });
}

void StringGrid::setRowHeights(int height)
{
    // The style's least row height (larger on Windows than a selector there) must not hold
    // the rows above their selectors' height.
    verticalHeader()->setMinimumSectionSize(height);
    verticalHeader()->setDefaultSectionSize(height);
    for (int r = 0; r < rowCount(); ++r)
        setRowHeight(r, height);
}
