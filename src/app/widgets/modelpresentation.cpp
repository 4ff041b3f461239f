/*
 * Passes every cell through from the source model but answers the tool tip, background,
 * foreground, font and accessible description roles itself, and narrows the edit flags. The
 * colours are taken from a palette when the proxy is built and again in followPalette, which tells
 * the views that every cell's background and foreground changed, so they paint them again.
 */
#include "modelpresentation.h"

#include "changedvalue.h"
#include "plaintext.h"
#include "readablecolor.h"

#include <QPalette>

ModelPresentation::ModelPresentation(int changedRole, const QPalette &palette, QObject *parent)
    : QIdentityProxyModel(parent), m_changedRole(changedRole)
{
    followPalette(palette);
}

void ModelPresentation::followPalette(const QPalette &palette)
{
    m_fixedBackground = palette.button();
    // Values are drawn on the view's base colour.
    m_changedColour =
        ChangedValue::colourOn(palette.color(QPalette::Base), ReadableColor::isDark(palette));
    // An empty model has no index to name, so no signal is sent.
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                           {Qt::BackgroundRole, Qt::ForegroundRole});
}

QVariant ModelPresentation::data(const QModelIndex &index, int role) const
{
    switch (role) {
    case Qt::ToolTipRole:
        return textAsToolTip ? PlainText::toolTip(
                                   QIdentityProxyModel::data(index, Qt::DisplayRole).toString())
                             : QVariant();
    case Qt::BackgroundRole:
        // With no callback set, no cell is fixed.
        if (isFixed && isFixed(index))
            return m_fixedBackground;
        return {};
    case Qt::ForegroundRole:
        // A cell counts as changed when the source's value for the changed role converts to true.
        if (QIdentityProxyModel::data(index, m_changedRole).toBool())
            return QBrush(m_changedColour);
        return {};
    case Qt::FontRole:
        if (QIdentityProxyModel::data(index, m_changedRole).toBool())
            return ChangedValue::font();
        return {};
    case Qt::AccessibleDescriptionRole:
        if (QIdentityProxyModel::data(index, m_changedRole).toBool())
            return ChangedValue::description();
        return {};
    default:
        return QIdentityProxyModel::data(index, role);
    }
}

Qt::ItemFlags ModelPresentation::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QIdentityProxyModel::flags(index);
    // A fixed cell is never editable, whatever isEditable says.
    if (isFixed && isFixed(index))
        return flags & ~Qt::ItemIsEditable;
    if (isEditable && !isEditable(index))
        flags &= ~Qt::ItemIsEditable;
    return flags;
}
