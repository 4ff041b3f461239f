/*
 * Keeps the sensors page's grid and battery fields, and says which of them differ from what the
 * unit holds. Each settable battery field has three values: the text shown, the baseline a read
 * sets, and the held value. A read sets the held value together with the baseline, and a confirmed
 * write moves the held value alone. The reader calls the set...Baseline methods and the writer the
 * note...Written ones. Field changes emit fieldsChanged, and cell baselines announce themselves
 * through cellChanged.
 */
#include "sensorsmodel.h"

#include "protocol/valuewords.h"

// Indexed by the unit's reaction code, so kReactions[code] and indexOf(text) convert either way;
// value(-1) gives an empty text.
const QStringList SensorsModel::kReactions = {
    QStringLiteral("Нет реакции"), QStringLiteral("Передать СМС"),
    QStringLiteral("Передать архив по GPRS"), QStringLiteral("Передать СМС и архив по GPRS")};

SensorsModel::SensorsModel(QObject *parent) : TextGrid(4, kSensors + 1, parent)
{
    QStringList labels;
    for (int r = 1; r <= kSensors; ++r)
        labels << QStringLiteral("Датчик") + QString::number(r);
    setHeadings({QString(), QStringLiteral("Состояние датчика"), QStringLiteral("Сигнал тревоги"),
                 QStringLiteral("Реакция на срабатывание")},
                labels);
}

void SensorsModel::setAlarmBaseline(int sensor, const QString &text)
{
    // Throws std::out_of_range for a sensor outside 1..kSensors. The cell is then announced
    // because its comparison with the baseline may have turned.
    m_alarmBaseline.at(sensor - 1) = text;
    cellChanged(AlarmColumn, sensor);
}

void SensorsModel::setReactionBaseline(int sensor, const QString &text)
{
    m_reactionBaseline.at(sensor - 1) = text;
    cellChanged(ReactionColumn, sensor);
}

// Only the alarm and reaction cells of sensor rows have a baseline; label and state cells, and
// rows outside 1..kSensors, get nullptr.
const QString *SensorsModel::baselineOf(int column, int row) const
{
    if (row < 1 || row > kSensors)
        return nullptr;
    if (column == AlarmColumn)
        return &m_alarmBaseline[std::size_t(row - 1)];
    if (column == ReactionColumn)
        return &m_reactionBaseline[std::size_t(row - 1)];
    return nullptr;
}

void SensorsModel::setBattery(const QString &text)
{
    if (m_battery == text)
        return;
    m_battery = text;
    Q_EMIT fieldsChanged();
}

void SensorsModel::setThreshold(const QString &text)
{
    if (m_threshold == text)
        return;
    m_threshold = text;
    Q_EMIT fieldsChanged();
}

void SensorsModel::setThresholdReaction(int code)
{
    if (code < -1 || code >= kReactions.size() || m_thresholdReaction == code)
        return;
    m_thresholdReaction = code;
    Q_EMIT fieldsChanged();
}

void SensorsModel::setSamplePeriod(const QString &text)
{
    if (m_samplePeriod == text)
        return;
    m_samplePeriod = text;
    Q_EMIT fieldsChanged();
}

void SensorsModel::setThresholdBaseline(const QString &text)
{
    // A read resets both values. It emits when either differed, e.g. after a confirmed write moved
    // the held value away from an unchanged baseline.
    if (m_thresholdBaseline == text && m_thresholdHeld == text)
        return;
    m_thresholdBaseline = text;
    m_thresholdHeld = text;
    Q_EMIT fieldsChanged();
}

void SensorsModel::setThresholdReactionBaseline(const QString &text)
{
    if (m_thresholdReactionBaseline == text && m_thresholdReactionHeld == text)
        return;
    m_thresholdReactionBaseline = text;
    m_thresholdReactionHeld = text;
    Q_EMIT fieldsChanged();
}

void SensorsModel::setSamplePeriodBaseline(int period)
{
    if (m_samplePeriodBaseline == period && m_samplePeriodHeld == period)
        return;
    m_samplePeriodBaseline = period;
    m_samplePeriodHeld = period;
    Q_EMIT fieldsChanged();
}

void SensorsModel::noteThresholdWritten(const QString &text)
{
    // Only the held value moves, and it always emits; thresholdChanged still compares with the
    // baseline, so the next write sends the value again.
    m_thresholdHeld = text;
    Q_EMIT fieldsChanged();
}

void SensorsModel::noteThresholdReactionWritten(const QString &text)
{
    m_thresholdReactionHeld = text;
    Q_EMIT fieldsChanged();
}

void SensorsModel::noteSamplePeriodWritten(int period)
{
    m_samplePeriodHeld = period;
    Q_EMIT fieldsChanged();
}

bool SensorsModel::samplePeriodChanged() const
{
    const std::optional<int> period = ValueWords::integerOf(m_samplePeriod);
    return !period || *period != m_samplePeriodBaseline;
}

bool SensorsModel::hasUnsentChanges() const
{
    if (TextGrid::hasUnsentChanges() || m_threshold != m_thresholdHeld)
        return true;
    // An empty held text means the unit's reaction was never read. Then the untouched start, code
    // 0, does not count, and -1 gives an empty text that equals it.
    const bool reactionKnown = !m_thresholdReactionHeld.isEmpty();
    if (thresholdReactionText() != m_thresholdReactionHeld &&
        (reactionKnown || m_thresholdReaction != 0))
        return true;
    // A held 0 with an empty field counts as untouched. Otherwise a non-number or a different
    // integer counts, e.g. held 0 and field "10".
    const std::optional<int> period = ValueWords::integerOf(m_samplePeriod);
    const bool periodDiffers = !period || *period != m_samplePeriodHeld;
    return periodDiffers && (m_samplePeriodHeld != 0 || !m_samplePeriod.isEmpty());
}
