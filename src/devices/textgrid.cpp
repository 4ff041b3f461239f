/*
 * Keeps a fixed grid of strings in one flat vector, row by row, and presents it as a Qt table
 * model in which cell (c, r) is model index (r, c). Every write goes through setCell, which drops
 * out-of-range and unchanged writes and otherwise announces just that cell. A cell counts as
 * changed when the baseline from baselineOf differs from its text; the base class gives no
 * baselines.
 */
#include "textgrid.h"

TextGrid::TextGrid(int columns, int rows, QObject *parent)
    : QAbstractTableModel(parent), m_columns(columns), m_rows(rows),
      m_cells(static_cast<std::size_t>(columns * rows))
{
}

bool TextGrid::valid(int column, int row) const
{
    return column >= 0 && column < m_columns && row >= 0 && row < m_rows;
}

QString TextGrid::cell(int column, int row) const
{
    // The flat position is row * columns + column: with 4 columns, cell (2, 1) is element 6.
    return valid(column, row) ? m_cells[std::size_t(row * m_columns + column)] : QString();
}

void TextGrid::setCell(int column, int row, const QString &text)
{
    if (!valid(column, row))
        return;
    QString &stored = m_cells[std::size_t(row * m_columns + column)];
    // An unchanged write returns here, so views get no dataChanged for it.
    if (stored == text)
        return;
    stored = text;
    cellChanged(column, row);
}

bool TextGrid::columnHasUnsentChanges(int column) const
{
    // Row 0 is the heading row and is never compared with a baseline.
    for (int row = 1; row < m_rows; ++row) {
        const QString *baseline = baselineOf(column, row);
        if (baseline && *baseline != cell(column, row))
            return true;
    }
    return false;
}

bool TextGrid::hasUnsentChanges() const
{
    // Column 0 holds the labels, so only data columns are checked.
    for (int column = 1; column < m_columns; ++column) {
        if (columnHasUnsentChanges(column))
            return true;
    }
    return false;
}

void TextGrid::setHeadings(const QStringList &headingRow, const QStringList &labelColumn)
{
    for (int c = 0; c < headingRow.size(); ++c)
        setCell(c, 0, headingRow[c]);
    // Label r goes to row r + 1, below the heading. Entries past the grid's edge are dropped by
    // setCell's bounds check.
    for (int r = 0; r < labelColumn.size(); ++r)
        setCell(0, r + 1, labelColumn[r]);
}

void TextGrid::cellChanged(int column, int row)
{
    // Qt's index takes (row, column), the reverse of this class's order.
    const QModelIndex at = index(row, column);
    Q_EMIT dataChanged(at, at);
}

const QString *TextGrid::baselineOf(int, int) const
{
    return nullptr;
}

int TextGrid::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TextGrid::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant TextGrid::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cell(index.column(), index.row());
    case ChangedRole: {
        const QString *baseline = baselineOf(index.column(), index.row());
        return baseline && *baseline != cell(index.column(), index.row());
    }
    default:
        return {};
    }
}

bool TextGrid::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Matches flags: the heading row and the label column cannot be edited.
    if (role != Qt::EditRole || !index.isValid() || index.row() == 0 || index.column() == 0)
        return false;
    setCell(index.column(), index.row(), value.toString());
    return true;
}

Qt::ItemFlags TextGrid::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The heading row and the label column are fixed.
    if (index.row() == 0 || index.column() == 0)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
