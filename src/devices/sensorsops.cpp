/*
 * Runs the sensors page's read and write against the unit: one query or assignment per command
 * line, each waiting two seconds for a reply, with every step logged. readSensors and writeSensors
 * check the port and then hand over to SensorsReader or SensorsWriter. Their run chains the steps
 * with &&, so a lost carrier ends the chain, while a refused or failed reply only skips that step.
 * The reader sets the shown values and baselines together. The writer sends only what differs from
 * the baselines, then moves the grid baselines or notes the battery fields as written.
 * shortestGeneral formats the threshold that is sent.
 */
#include "sensorsops.h"

#include "link/exchange.h"
#include "link/logsink.h"
#include "link/unitlink.h"
#include "protocol/commandset.h"
#include "protocol/protocolkeys.h"
#include "protocol/valuechecks.h"
#include "protocol/valuewords.h"
#include "sensorsmodel.h"

#include <array>
#include <cmath>
#include <cstdlib>

using Protocol::kProtocolKeys;

namespace {

constexpr int kReplySeconds = 2;
// Inclusive bounds of the poll period in seconds; writePeriod refuses a changed period outside
// them.
constexpr int kMinPeriod = 5;
constexpr int kMaxPeriod = 50;

// Both operations spell "СОМ" here in Cyrillic letters, unlike the settings page.
const QString kPortClosed = QStringLiteral("\u0421\u041E\u041C-порт закрыт!");

QString key(int index)
{
    return kProtocolKeys[index];
}

QString maskKey(int sensor)
{
    // Sensor r takes the key r-1 places after Mask1, e.g. sensor 3 is Mask1 + 2.
    return key(Protocol::Mask1 + sensor - 1);
}

// A command line of the page and its reply within two seconds; a failure is logged in red.
Exchange::Outcome exchange(UnitLink &link, const QString &command, const QString &failure)
{
    return Exchange::run(link, command, kReplySeconds, {.line = failure});
}

// A query of the page; on a reply with "OK" `value` is the text before its first CR.
Exchange::Outcome query(UnitLink &link, const QString &key, const QString &failure, QString &value)
{
    const Exchange::Outcome outcome = exchange(link, CommandSet::query(key), failure);
    // value is left untouched when the reply is not confirmed, so callers start with an empty
    // string and read it only after confirmed().
    if (outcome.confirmed())
        value = CommandSet::queryValue(outcome.reply.text);
    return outcome;
}

class SensorsReader
{
public:
    SensorsReader(UnitLink &link, LogSink &log, SensorsModel &sensors)
        : m_link(link), m_log(log), m_sensors(sensors)
    {
    }

    // Returns early when the call is gone.
    void run()
    {
        // States come first, and they also read the alarms and reactions. Each step returns false
        // only when the carrier is lost, and the period is read last.
        if (!readStates() || !readBattery() || !readThreshold() || !readThresholdReaction())
            return;
        readPeriod();
    }

private:
    bool readStates()
    {
        QString value;
        const auto outcome = query(m_link, key(Protocol::register_),
                                   QStringLiteral("Не удалось считать состояния датчиков!"), value);
        if (!outcome.confirmed())
            return !outcome.carrierLost(); // the alarms and reactions are skipped
        const QString bits =
            ValueChecks::BitsToText(ValueWords::decimalInteger(value), SensorsModel::kSensors);
        for (int r = 1; r <= SensorsModel::kSensors; ++r)
            m_sensors.setCell(SensorsModel::StateColumn, r, ValueWords::stateOf(bitOf(bits, r)));
        m_log.log(QStringLiteral("Текущее состояние датчиков считано."), LogColor::Blue);
        return readAlarms() && readReactions();
    }

    bool readAlarms()
    {
        QString value;
        const auto outcome =
            query(m_link, key(Protocol::ESTATSENS),
                  QStringLiteral("Не удалось считать состояния тревог датчиков!"), value);
        if (!outcome.confirmed())
            return !outcome.carrierLost();
        const QString bits =
            ValueChecks::BitsToText(ValueWords::decimalInteger(value), SensorsModel::kSensors);
        for (int r = 1; r <= SensorsModel::kSensors; ++r) {
            m_sensors.setCell(SensorsModel::AlarmColumn, r,
                              ValueWords::alarmSignalOf(bitOf(bits, r)));
            // The baseline takes the cell's own text, so a freshly read row never counts as
            // changed.
            m_sensors.setAlarmBaseline(r, m_sensors.cell(SensorsModel::AlarmColumn, r));
        }
        m_log.log(QStringLiteral("Состояние тревог датчиков считано."), LogColor::Blue);
        return true;
    }

    bool readReactions()
    {
        for (int r = 1; r <= SensorsModel::kSensors; ++r) {
            QString value;
            const auto outcome =
                query(m_link, maskKey(r),
                      QStringLiteral("Не удалось считать реакцию на срабатывание датчика ") +
                          QString::number(r) + u'!',
                      value);
            // A lost carrier stops at once. Any other failure skips just this sensor, and the loop
            // goes on to the next.
            if (outcome.carrierLost())
                return false;
            if (!outcome.confirmed())
                continue;
            // An unknown code leaves the cell as it was, yet the baseline still takes that cell's
            // text, so the row reads as unchanged.
            const int code = ValueWords::reactionCode(value);
            if (code >= 0)
                m_sensors.setCell(SensorsModel::ReactionColumn, r, SensorsModel::kReactions[code]);
            m_sensors.setReactionBaseline(r, m_sensors.cell(SensorsModel::ReactionColumn, r));
            m_log.log(QStringLiteral("Реакция на срабатывание датчика ") + QString::number(r) +
                          QStringLiteral(" считана."),
                      LogColor::Blue);
        }
        return true;
    }

    bool readBattery()
    {
        QString value;
        const auto outcome = query(m_link, key(Protocol::BATTERY),
                                   QStringLiteral("Не удалось считать напряжение батареи!"), value);
        if (outcome.confirmed()) {
            // Shown with the volt unit appended; the voltage has no baseline and is never written.
            m_sensors.setBattery(value + QStringLiteral(" В."));
            m_log.log(QStringLiteral("Напряжение батареи считано."), LogColor::Blue);
        }
        return !outcome.carrierLost();
    }

    bool readThreshold()
    {
        QString value;
        const auto outcome =
            query(m_link, key(Protocol::LowAlarmWarning),
                  QStringLiteral("Не удалось считать пороговое напряжение батареи!"), value);
        if (outcome.confirmed()) {
            m_sensors.setThreshold(value);
            // setThresholdBaseline also resets the held value, so a read clears any earlier
            // confirmed write.
            m_sensors.setThresholdBaseline(m_sensors.threshold());
            m_log.log(QStringLiteral("Пороговое напряжение батареи считано."), LogColor::Blue);
        }
        return !outcome.carrierLost();
    }

    bool readThresholdReaction()
    {
        QString value;
        const auto outcome = query(
            m_link, key(Protocol::LowAlarmEvent),
            QStringLiteral("Не удалось считать реакцию при достижении порогового напряжения!"),
            value);
        if (outcome.confirmed()) {
            const int code = ValueWords::reactionCode(value);
            // An unknown code keeps the current choice, and the baseline becomes its text, which
            // is empty with -1 chosen.
            if (code >= 0)
                m_sensors.setThresholdReaction(code);
            m_sensors.setThresholdReactionBaseline(m_sensors.thresholdReactionText());
            m_log.log(QStringLiteral("Реакция на достижение порогового напряжения считана."),
                      LogColor::Blue);
        }
        return !outcome.carrierLost();
    }

    void readPeriod()
    {
        QString value;
        const auto outcome =
            query(m_link, key(Protocol::sample),
                  QStringLiteral("Не удалось считать частоту опроса датчиков!"), value);
        if (outcome.confirmed()) {
            // The field keeps the text as the unit sent it; the baseline is its integer, e.g. "10"
            // gives 10 and "x" gives 0.
            m_sensors.setSamplePeriod(value);
            // A period that is no number counts as 0, as the connect-time read takes it.
            m_sensors.setSamplePeriodBaseline(
                ValueWords::integerOf(m_sensors.samplePeriod()).value_or(0));
        }
    }

    // Sensor r is bit r-1, the r-th character from the end.
    static bool bitOf(const QString &bits, int sensor)
    {
        // E.g. with bits "000101", sensor 1 is the last '1', sensor 2 the '0' before it and sensor
        // 3 the '1' before that.
        return bits[bits.size() - sensor] == u'1';
    }

    UnitLink &m_link;
    LogSink &m_log;
    SensorsModel &m_sensors;
};

class SensorsWriter
{
public:
    SensorsWriter(UnitLink &link, LogSink &log, SensorsModel &sensors)
        : m_link(link), m_log(log), m_sensors(sensors)
    {
    }

    // False when the call went.
    bool run()
    {
        // The voltage is read again between the reactions and the threshold. Only a lost carrier
        // stops the chain, so an invalid field is logged and the next step still runs.
        return writeAlarms() && writeReactions() && refreshBattery() && writeThreshold() &&
               writeThresholdReaction() && writePeriod();
    }

private:
    bool writeAlarms()
    {
        // What is sent is what the rows held now: the baselines take these texts, whatever the
        // cells show by the time the unit has answered.
        std::array<QString, SensorsModel::kSensors> sent;
        bool changed = false;
        for (int r = 1; r <= SensorsModel::kSensors; ++r) {
            // Any row that differs from its baseline sends the whole register, since all six
            // alarms go in one value.
            sent[r - 1] = m_sensors.cell(SensorsModel::AlarmColumn, r);
            changed = changed || sent[r - 1] != m_sensors.alarmBaseline(r);
        }
        if (!changed) {
            m_log.log(QStringLiteral("Состояния тревог датчиков пользователем не изменены."),
                      LogColor::Blue);
            return true;
        }

        // A row that shows neither contact keeps what the unit holds; the value is never built
        // without it, for every bit above it would move down a place.
        int value = 0;
        QList<int> unknown;
        // Built from sensor 6 down, with each row's bit at r-1, e.g. sensors 1 and 3 set give 5. A
        // row whose text gives no bit takes its baseline's bit. prepend keeps the unknown rows in
        // ascending order.
        for (int r = SensorsModel::kSensors; r >= 1; --r) {
            int bit = ValueWords::alarmBitOf(sent[r - 1]);
            if (bit < 0)
                bit = ValueWords::alarmBitOf(m_sensors.alarmBaseline(r));
            if (bit < 0)
                unknown.prepend(r);
            else
                value |= bit << (r - 1);
        }
        // One unknown row cancels the whole write. It returns true because the carrier is still
        // there.
        if (!unknown.isEmpty()) {
            for (const int r : unknown)
                m_log.log(QStringLiteral("Не выбран сигнал тревоги датчика ") + QString::number(r) +
                              u'!',
                          LogColor::Red);
            m_log.log(QStringLiteral("Состояния тревог датчиков не перезаписаны!"), LogColor::Red);
            return true;
        }

        const auto outcome = exchange(
            m_link, CommandSet::assignment(key(Protocol::ESTATSENS), QString::number(value)),
            QStringLiteral("Ошибка изменения состояний датчиков!"));
        // A refusal leaves every baseline as it was, so the rows still show as changed.
        if (!outcome.confirmed())
            return !outcome.carrierLost();
        for (int r = 1; r <= SensorsModel::kSensors; ++r) {
            const QString old = m_sensors.alarmBaseline(r);
            const QString &now = sent[r - 1];
            // A row sent from its baseline's bit keeps that baseline and is not logged.
            if (now == old || ValueWords::alarmBitOf(now) < 0)
                continue;
            m_log.log(QStringLiteral("Перезапись [Датчик") + QString::number(r) +
                          QStringLiteral(", сигнал тревоги]: ") + old + QStringLiteral(" --> ") +
                          now,
                      LogColor::Blue);
            m_sensors.setAlarmBaseline(r, now);
        }
        return true;
    }

    bool writeReactions()
    {
        bool differed = false;
        for (int r = 1; r <= SensorsModel::kSensors; ++r) {
            const QString text = m_sensors.cell(SensorsModel::ReactionColumn, r);
            const QString old = m_sensors.reactionBaseline(r);
            // Each changed row goes in an assignment of its own; its code is the text's position
            // in kReactions.
            if (text == old)
                continue;
            differed = true;
            const int code = int(SensorsModel::kReactions.indexOf(text));
            if (code < 0) {
                // No code of its own: sending another row's would set the wrong reaction.
                m_log.log(QStringLiteral("Не выбрана реакция на срабатывание датчика ") +
                              QString::number(r) + QStringLiteral("! Реакция не перезаписана."),
                          LogColor::Red);
                continue;
            }
            const auto outcome =
                exchange(m_link, CommandSet::assignment(maskKey(r), QString::number(code)),
                         QStringLiteral("Не удалось перезаписать реакцию на срабатывание датчика") +
                             QString::number(r) + u'!');
            if (outcome.carrierLost())
                return false;
            // An unconfirmed row keeps its old baseline, so it is sent again next time.
            if (!outcome.confirmed())
                continue;
            m_log.log(QStringLiteral("Перезапись [Датчик") + QString::number(r) +
                          QStringLiteral(", реакция на срабатывание]: ") + old +
                          QStringLiteral(" --> ") + text,
                      LogColor::Blue);
            m_sensors.setReactionBaseline(r, text);
        }
        // differed is set for any row that differed, whether or not its write went through.
        m_log.log(
            differed ? QStringLiteral("Реакции на срабатывания датчиков перезаписаны.")
                     : QStringLiteral("Реакции на срабатывания датчиков пользователем не изменены"),
            LogColor::Blue);
        return true;
    }

    bool refreshBattery()
    {
        QString value;
        const auto outcome = query(m_link, key(Protocol::BATTERY),
                                   QStringLiteral("Не удалось считать напряжение батареи!"), value);
        // A failed reply here is logged only by exchange's red line, and the chain goes on.
        if (outcome.confirmed())
            m_sensors.setBattery(value + QStringLiteral(" В."));
        return !outcome.carrierLost();
    }

    bool writeThreshold()
    {
        const QString text = m_sensors.threshold();
        double threshold = 0;
        // The number is checked before the comparison, so an invalid entry is reported through
        // inform and the log even when it equals the baseline.
        if (!ValueChecks::TryParseFraction(text, threshold)) {
            m_link.inform(QStringLiteral("Запись порогового напряжения!"),
                          QStringLiteral("Введено некорректное значение порогового напряжения!"));
            m_log.log(QStringLiteral("Не удалось записать пороговое напряжение!"), LogColor::Red);
            return true;
        }
        // Compared with the baseline, not the held value, so a value already confirmed is sent
        // again on every write until the next read.
        if (text == m_sensors.thresholdBaseline()) {
            m_log.log(QStringLiteral("Пороговое напряжение батареи не изменено пользователем."),
                      LogColor::Blue);
            return true;
        }
        // The parsed number is sent in shortestGeneral form, not the typed text.
        const auto outcome =
            exchange(m_link,
                     CommandSet::assignment(key(Protocol::LowAlarmWarning),
                                            SensorsOps::shortestGeneral(threshold)),
                     QStringLiteral("Не удалось записать пороговое напряжение батареи!"));
        if (outcome.confirmed()) {
            m_sensors.noteThresholdWritten(text);
            m_log.log(QStringLiteral("Пороговое напряжение батареи перезаписано!"), LogColor::Blue);
        }
        return !outcome.carrierLost();
    }

    bool writeThresholdReaction()
    {
        // Compared with the baseline by text, so a reaction whose code was not recognized when
        // read shows as changed only when the chosen text differs.
        if (!m_sensors.thresholdReactionChanged()) {
            m_log.log(QStringLiteral(
                          "Реакция на достижение порогового напряжения не изменена пользователем."),
                      LogColor::Blue);
            return true;
        }
        const int code = m_sensors.thresholdReaction();
        if (code < 0) {
            m_log.log(QStringLiteral("Не выбрана реакция на достижение порогового напряжения! "
                                     "Реакция не перезаписана."),
                      LogColor::Red);
            return true;
        }
        const auto outcome = exchange(
            m_link, CommandSet::assignment(key(Protocol::LowAlarmEvent), QString::number(code)),
            QStringLiteral("Не удалось перезаписать реакцию на достижение порогового напряжения!"));
        if (outcome.confirmed()) {
            // The held value takes the sent code's text, the same text hasUnsentChanges compares
            // with thresholdReactionText.
            m_sensors.noteThresholdReactionWritten(SensorsModel::kReactions.value(code));
            m_log.log(QStringLiteral("Реакция на достижение порогового напряжения перезаписана!"),
                      LogColor::Blue);
        }
        return !outcome.carrierLost();
    }

    bool writePeriod()
    {
        const QString notWritten = QStringLiteral("Период опроса датчиков не перезаписан!");
        // Checked in this order: a number at all, equal to the baseline, then within 5..50. So a
        // field equal to a baseline of 0 is not range-checked and is reported as unchanged.
        const std::optional<int> period = ValueWords::integerOf(m_sensors.samplePeriod());
        if (!period) {
            m_log.log(QStringLiteral("Введено некорректное значение периода опроса датчиков!"),
                      LogColor::Red);
            m_log.log(notWritten, LogColor::Red);
            return true;
        }
        const int baseline = m_sensors.samplePeriodBaseline();
        if (*period == baseline) {
            m_log.log(QStringLiteral("Период опроса датчиков не изменен пользователем!"),
                      LogColor::Blue);
            return true;
        }
        if (*period < kMinPeriod || *period > kMaxPeriod) {
            m_log.log(QStringLiteral("Период опроса датчиков должен быть в пределах 5 - 50 сек.!"),
                      LogColor::Red);
            m_log.log(notWritten, LogColor::Red);
            // The field goes back to the baseline, e.g. 60 entered with baseline 10 is shown as
            // "10" again.
            m_sensors.setSamplePeriod(QString::number(baseline));
            return true;
        }
        const auto outcome = exchange(
            m_link, CommandSet::assignment(key(Protocol::sample), QString::number(*period)),
            QStringLiteral("Не удалось перезаписать период опроса датчиков!"));
        if (outcome.confirmed()) {
            // The held value moves to the written period; the baseline stays until the next read.
            m_sensors.noteSamplePeriodWritten(*period);
            m_log.log(QStringLiteral("Период опроса датчиков перезаписан!"), LogColor::Blue);
        }
        return !outcome.carrierLost();
    }

    UnitLink &m_link;
    LogSink &m_log;
    SensorsModel &m_sensors;
};

} // namespace

void readSensors(UnitLink &link, SensorsModel &sensors)
{
    LogSink &log = link.log();
    log.log(QStringLiteral("Считывание состояния датчиков..."), LogColor::Green);
    // The read ends with this line whichever way it ends: done, stopped by a lost carrier, or
    // cut short by a value that is no number or a port error.
    struct ClosingLine
    {
        LogSink &log;
        ~ClosingLine()
        {
            try {
                log.log(QStringLiteral("Считывание состояния датчиков завершено."), LogColor::Blue);
            } catch (...) {
                // Never out of a destructor; the error on its way out is the one to report.
            }
        }
    } closing{log};

    if (!link.isOpen()) {
        log.log(kPortClosed, LogColor::Red);
        return;
    }
    SensorsReader(link, log, sensors).run();
}

void writeSensors(UnitLink &link, SensorsModel &sensors)
{
    LogSink &log = link.log();
    // Unlike the read, the port check comes before the opening line, so a closed port logs only
    // the red line.
    if (!link.isOpen()) {
        log.log(kPortClosed, LogColor::Red);
        return;
    }
    log.log(QStringLiteral("Перезапись параметров датчиков..."), LogColor::Green);
    // run returns false only on a lost carrier.
    if (!SensorsWriter(link, log, sensors).run())
        return; // the call is gone: no closing line
    log.log(QStringLiteral("Перезапись параметров датчиков завершена."), LogColor::Green);
}

namespace SensorsOps {

// Up to fifteen significant digits with trailing zeros dropped. The number is written plainly for
// exponents -5 to 14 and as d.dddE followed by the exponent otherwise, e.g. 3.5 gives "3.5" and
// 1e20 gives "1E20".
QString shortestGeneral(double value)
{
    // Zero, including -0, gives "0" with no sign; infinities and NaN go to QString::number.
    if (value == 0)
        return QStringLiteral("0");
    if (!std::isfinite(value))
        return QString::number(value);
    // Fifteen significant digits, rounded once; the exponent is the rounded one's.
    const QString scientific = QString::number(std::fabs(value), 'e', 14);
    const qsizetype mark = scientific.indexOf(u'e');
    QString digits = scientific.left(mark);
    digits.remove(u'.');
    const int exponent = scientific.mid(mark + 1).toInt();
    // At least one digit remains, e.g. "350000000000000" becomes "35".
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);

    QString text;
    // E.g. 0.00123 has digits "123" and exponent -3, giving "0.00123"; 1200 has "12" and 3, giving
    // "1200"; 3.5 has "35" and 0, giving "3.5".
    if (exponent >= -5 && exponent < 15) {
        if (exponent < 0)
            text = QStringLiteral("0.") + QString(-exponent - 1, u'0') + digits;
        else if (digits.size() <= exponent + 1)
            text = digits + QString(exponent + 1 - digits.size(), u'0');
        else
            text = digits.left(exponent + 1) + u'.' + digits.mid(exponent + 1);
    } else {
        text = digits.left(1);
        if (digits.size() > 1)
            text += u'.' + digits.mid(1);
        text += u'E' + QString::number(exponent);
    }
    // The magnitude was formatted without a sign, so the minus is put in front last.
    return value < 0 ? u'-' + text : text;
}

} // namespace SensorsOps
