#pragma once

#include <QList>
#include <QTableView>

class TextGrid;
class ModelPresentation;

// A view of a grid of texts whose first row and first column are fixed headings. Cells are
// addressed as (column, row) with the heading row and label column counted, as the grid's
// model addresses them.
//
// Its columns keep the widths they were laid out with, but a column is never narrower than its
// widest text (a corrector's type as the unit reports it), and a wider grid shares its room out
// among the columns in their proportions. Where the texts need more than the grid has, the
// columns with room to spare give it up first, then the grid scrolls sideways.
class StringGrid : public QTableView
{
    Q_OBJECT
public:
    explicit StringGrid(TextGrid &grid, QWidget *parent = nullptr);

    TextGrid &grid() const { return m_grid; }
    QString cell(int column, int row) const;
    void setCell(int column, int row, const QString &text);
    int rowCount() const;
    int columnCount() const;

    void setColumnWidths(const QList<int> &widths);
    void setRowHeights(int height);
    // The width a column needs to show its widest text whole.
    int neededColumnWidth(int column) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // A new font fits the columns again; a new palette (a dark one chosen while the program
    // runs) keeps the changed values readable.
    void changeEvent(QEvent *event) override;

private:
    void fitColumns();

    TextGrid &m_grid;
    ModelPresentation *m_presentation;
    QList<int> m_layoutWidths; // the widths the grid was laid out with
};
