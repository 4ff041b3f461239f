/*
 * Edits each grid cell in a frameless line edit, with an input mask when the editMask callback
 * gives one for the cell's column and row. The mask text is parsed into an EditMask, which
 * converts the stored value to the editor's text and back. paint draws the text itself, on one
 * line, cut with "…", and moved in by the offset given at construction. The event filter lets
 * Enter, Tab and Backtab end an editor whose mask is still half filled.
 */
#include "gridtextdelegate.h"

#include "app/guarded.h"
#include "protocol/editmask.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

GridTextDelegate::GridTextDelegate(QPoint textOffset, QObject *parent)
    : QStyledItemDelegate(parent), m_textOffset(textOffset)
{
}

QString GridTextDelegate::maskOf(const QModelIndex &index) const
{
    // With no callback set, no cell has a mask.
    return editMask ? editMask(index.column(), index.row()) : QString();
}

QWidget *GridTextDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    Q_UNUSED(option);
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    // Named by the column's heading and the row's label, as a reader of the grid would say it.
    const QAbstractItemModel *model = index.model();
    // Row 0 holds the headings and column 0 the row labels.
    editor->setAccessibleName(model->index(0, index.column()).data().toString() +
                              QStringLiteral(", ") +
                              model->index(index.row(), 0).data().toString());
    const EditMask mask = EditMask::parse(maskOf(index));
    if (!mask.isEmpty())
        editor->setInputMask(mask.qtMask());
    return editor;
}

void GridTextDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *line = static_cast<QLineEdit *>(editor);
    const QString stored = index.data(Qt::EditRole).toString();
    const EditMask mask = EditMask::parse(maskOf(index));
    // With a mask, the stored value is turned into the mask's editing form before it is shown.
    line->setText(mask.isEmpty() ? stored : mask.editText(stored));
}

void GridTextDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                    const QModelIndex &index) const
{
    auto *line = static_cast<QLineEdit *>(editor);
    // A value the mask cannot show as it is (from a parameter set, say) is never rewritten by
    // merely passing through the editor.
    if (!line->isModified())
        return;
    const EditMask mask = EditMask::parse(maskOf(index));
    // displayText keeps the mask's blank characters, so storedText sees the typed text at its
    // positions in the mask.
    model->setData(index, mask.isEmpty() ? line->text() : mask.storedText(line->displayText()),
                   Qt::EditRole);
}

void GridTextDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // Cleared so that the style draws only the background, focus and selection; the text itself is
    // drawn below.
    opt.text.clear();
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const bool selected = opt.state.testFlag(QStyle::State_Selected);
    // A view disabled for an operation draws its texts grey, whatever they are.
    const bool enabled =
        opt.state.testFlag(QStyle::State_Enabled) && (!widget || widget->isEnabled());
    const QPalette::ColorGroup group = !enabled ? QPalette::Disabled
                                       : opt.state.testFlag(QStyle::State_Active)
                                           ? QPalette::Active
                                           : QPalette::Inactive;
    QColor colour = opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    const QVariant foreground = index.data(Qt::ForegroundRole);
    // A cell's own colour (a changed value, say) shows only when the cell is neither selected nor
    // greyed, so those keep the palette's colour.
    if (!selected && group != QPalette::Disabled && foreground.canConvert<QBrush>())
        colour = foreground.value<QBrush>().color();
    // The offset moves the text in at the left, right and top, and leaves the bottom alone: an
    // offset of (3, 2) on a 100 by 20 cell leaves 94 by 18.
    const QRect area = opt.rect.adjusted(m_textOffset.x(), m_textOffset.y(), -m_textOffset.x(), 0);
    painter->save();
    painter->setPen(colour);
    painter->setFont(opt.font);
    painter->drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      opt.fontMetrics.elidedText(text, Qt::ElideRight, area.width()));
    painter->restore();
}

bool GridTextDelegate::eventFilter(QObject *object, QEvent *event)
{
    bool taken = false;
    guarded([&] {
        if (event->type() != QEvent::KeyPress)
            return;
        const auto *key = static_cast<QKeyEvent *>(event);
        auto *line = qobject_cast<QLineEdit *>(object);
        // The toolkit holds an editor with a half-filled required mask open; here it ends like
        // any other and its value is kept as typed.
        if (!line || line->inputMask().isEmpty() || line->hasAcceptableInput() ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return;
        // Commits the typed text, then closes the editor and moves to the next or previous cell by
        // the hint; the key is taken, so the toolkit does not act on it as well.
        const auto end = [&](EndEditHint hint) {
            Q_EMIT commitData(line);
            Q_EMIT closeEditor(line, hint);
            taken = true;
        };
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            end(NoHint);
            break;
        case Qt::Key_Tab:
            end(EditNextItem);
            break;
        case Qt::Key_Backtab:
            end(EditPreviousItem);
            break;
        // Any other key, Escape included, goes to the toolkit.
        default:
            break;
        }
    });
    return taken || QStyledItemDelegate::eventFilter(object, event);
}
