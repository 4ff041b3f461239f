/*
 * Keeps each settings row's value and baseline in two fixed arrays and serves them to views as a
 * two-column table. Every value passes through SettingsRows::tidy on the way in, whether it comes
 * from code through setValue or from an editor through setData, which first checks it with
 * SettingsRows::takesValue. Changing a value or a baseline emits dataChanged for the value cell
 * only, since that cell's text and its ChangedRole are all that either can alter. isChanged
 * compares the two arrays directly; isUnsent refines that for rows never read from the unit, and
 * hasUnsentChanges asks it of every row.
 */
#include "settingsmodel.h"

SettingsModel::SettingsModel(QObject *parent) : QAbstractTableModel(parent)
{
    // Each value starts as what tidying an empty text gives, while every baseline starts empty. If
    // tidying turns an empty text into something else, that row counts as changed from the start,
    // which isUnsent allows for.
    for (int row = 0; row < SettingsRows::Count; ++row)
        m_values[row] = SettingsRows::tidy(row, QString());
}

QString SettingsModel::key(int row) const
{
    return validRow(row) ? SettingsRows::kKeys[row] : QString();
}

QString SettingsModel::value(int row) const
{
    return validRow(row) ? m_values[row] : QString();
}

void SettingsModel::setValue(int row, const QString &value)
{
    if (!validRow(row))
        return;
    const QString tidied = SettingsRows::tidy(row, value);
    // The comparison is made after tidying, so text that tidies to the current value emits
    // nothing.
    if (m_values[row] == tidied)
        return;
    m_values[row] = tidied;
    valueChanged(row);
}

QString SettingsModel::baseline(int row) const
{
    return validRow(row) ? m_baselines[row] : QString();
}

void SettingsModel::setBaseline(int row, const QString &value)
{
    // A baseline is stored exactly as given and is not tidied.
    if (!validRow(row) || m_baselines[row] == value)
        return;
    m_baselines[row] = value;
    // The value cell is refreshed because its ChangedRole depends on the baseline.
    valueChanged(row);
}

bool SettingsModel::isChanged(int row) const
{
    return validRow(row) && m_values[row] != m_baselines[row];
}

bool SettingsModel::isUnsent(int row) const
{
    if (!isChanged(row))
        return false;
    return !(m_baselines[row].isEmpty() && m_values[row] == SettingsRows::tidy(row, QString()));
}

bool SettingsModel::hasUnsentChanges() const
{
    for (int row = 0; row < SettingsRows::Count; ++row) {
        if (isUnsent(row))
            return true;
    }
    return false;
}

void SettingsModel::valueChanged(int row)
{
    const QModelIndex cell = index(row, ValueColumn);
    Q_EMIT dataChanged(cell, cell);
}

int SettingsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : SettingsRows::Count;
}

int SettingsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant SettingsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !validRow(index.row()))
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Both display and edit roles give the tidied value, so an editor opens on the same text
        // the table shows.
        return index.column() == KeyColumn ? key(row) : m_values[row];
    case ChangedRole:
        return index.column() == ValueColumn && isChanged(row);
    default:
        return {};
    }
}

bool SettingsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != ValueColumn)
        return false;
    // What comes through here comes from an editor or stands in for one: the editors' rules.
    if (!SettingsRows::takesValue(index.row(), value.toString()))
        return false;
    // setData returns true even when setValue finds nothing to change.
    setValue(index.row(), value.toString());
    return true;
}

Qt::ItemFlags SettingsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == ValueColumn)
        flags |= Qt::ItemIsEditable;
    return flags;
}
