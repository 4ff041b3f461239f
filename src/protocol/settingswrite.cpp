/*
 * Checks the device-parameters page's edits and sends them to the unit. SettingsWriter runs one
 * write. After the operator confirms the list from pendingChanges, it walks the rows in table
 * order and sends each changed plain row on its own. It holds back the four window rows until the
 * last of them is reached, then checks and sends them as a group, and finally sends the archive
 * start as a converted date. A row's baseline moves to its text only when the unit confirmed, so a
 * refused row stays changed for the next write; only a lost carrier cuts the run short.
 */
#include "settingswrite.h"

#include "commandset.h"
#include "link/exchange.h"
#include "link/logsink.h"
#include "link/replytext.h"
#include "link/unitlink.h"
#include "protocolkeys.h"
#include "settingsmodel.h"
#include "settingsrows.h"
#include "valuechecks.h"

#include <algorithm>

#include <cmath>
#include <cstdlib>

using namespace SettingsRows;

namespace {

// The minutes in a day. A window may last exactly this long, but no longer.
constexpr int kDayMinutes = 1440;

// A row's caption names it in every line about it.
QString caption(int row)
{
    return kKeys[row];
}

} // namespace

namespace SettingsWrite {

namespace {

// Seconds since midnight, or -1 for no time of day. A time goes to the unit as it stands: the
// blanks the time rule passes over at its ends may be blanks, never a tab, a line end or
// another control character (the command would end there).
int timeOfDaySeconds(const QString &text)
{
    double value = 0;
    if (!ReplyText::isSendable(text) || !ValueChecks::TryParseTime(text, value))
        return -1;
    // The parsed time is scaled by 86400 and rounded. For example, a day fraction of 0.5
    // (12:00:00) becomes 43200 seconds.
    return static_cast<int>(std::lround(value * 86400));
}

// A window length: decimal digits only, or -1 (a final line end is no digit either).
int minutes(const QString &text)
{
    // Checking each character first keeps out signs and blanks that toInt would accept. "0012"
    // still passes and gives 12.
    if (text.isEmpty() ||
        !std::all_of(text.begin(), text.end(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; }))
        return -1;
    bool ok = false;
    const int n = text.toInt(&ok);
    // A digit string too long for an int makes toInt fail, and that too yields -1.
    return ok ? n : -1;
}

} // namespace

WindowCheck checkWindows(const QString &gsmStart, const QString &gsmLength,
                         const QString &gprsStart, const QString &gprsLength)
{
    const auto invalid = [](int row) {
        return WindowCheck{WindowCheck::Invalid, QStringLiteral("Введено некорректное значение [") +
                                                     caption(row) + QStringLiteral("]!")};
    };
    const auto tooLong = [](int row) {
        return WindowCheck{WindowCheck::Invalid, QStringLiteral("Значение [") + caption(row) +
                                                     QStringLiteral("] не должно быть больше, "
                                                                    "чем 24 часа!")};
    };

    // The fields are checked in this order: GSM start, GSM length, GPRS start, GPRS length. The
    // first one that fails is the one named in the refusal.
    const int gs = timeOfDaySeconds(gsmStart);
    if (gs < 0)
        return invalid(GsmStart);
    const int gl = minutes(gsmLength);
    if (gl < 0)
        return invalid(GsmLength);
    if (gl > kDayMinutes)
        return tooLong(GsmLength);
    const int ps = timeOfDaySeconds(gprsStart);
    if (ps < 0)
        return invalid(GprsStart);
    const int pl = minutes(gprsLength);
    if (pl < 0)
        return invalid(GprsLength);
    if (pl > kDayMinutes)
        return tooLong(GprsLength);

    // The windows are compared with each other only once all four texts have parsed.
    return windowsAccepted(gs, gl, ps, pl) ? WindowCheck{} : WindowCheck{WindowCheck::Overlap, {}};
}

bool windowsAccepted(int gsmStartSeconds, int gsmLength, int gprsStartSeconds, int gprsLength)
{
    // A window whose start and length are both zero counts as switched off, so nothing is
    // compared. These are exactly the values the maintenance clearing writes.
    if ((gsmStartSeconds == 0 && gsmLength == 0) || (gprsStartSeconds == 0 && gprsLength == 0))
        return true;
    // Starts are compared in whole minutes, and their seconds are dropped.
    const int gs = gsmStartSeconds / 60;
    const int ps = gprsStartSeconds / 60;
    const int x = ps - (gs + gsmLength);  // from the end of the GSM window to the GPRS start
    const int y = gs - (ps + gprsLength); // from the end of the GPRS window to the GSM start
    // Example: GSM at 08:00 for 60 minutes and GPRS at 10:00 for 30 give x = 600 − 540 = 60 and y
    // = 480 − 630 = −150. The pair is accepted because x exceeds 5. With a GSM length of 120, x
    // becomes 0 and y stays −150, so neither gap exceeds 5 minutes and the pair is refused.
    return std::abs(x) <= kDayMinutes && std::abs(y) <= kDayMinutes && (x > 5 || y > 5);
}

QString pendingChanges(const SettingsModel &settings)
{
    // Builds one line per changed row, old baseline then new value, for the confirmation box.
    QStringList lines;
    for (int row = 0; row < Count; ++row) {
        if (settings.isChanged(row))
            lines << caption(row) + QStringLiteral(": \"") + settings.baseline(row) +
                         QStringLiteral("\" → \"") + settings.value(row) + u'"';
    }
    return lines.join(u'\n');
}

} // namespace SettingsWrite

namespace {

using SettingsWrite::WindowCheck;

// One run of the page's write.
class SettingsWriter
{
public:
    SettingsWriter(UnitLink &link, SettingsModel &settings)
        : m_link(link), m_log(link.log()), m_settings(settings)
    {
    }

    void run()
    {
        // Declining the confirmation ends the run with nothing logged.
        if (!m_link.confirm(QStringLiteral("Изменение!"),
                            QStringLiteral("Записать измененные параметры?"),
                            SettingsWrite::pendingChanges(m_settings), DefaultAnswer::Yes))
            return;
        m_log.log(QStringLiteral("Запись настроек..."), LogColor::Green);
        // With the port closed nothing is sent and both flags stay false, so the run ends with the
        // not-changed line.
        if (!m_link.isOpen())
            m_log.log(QStringLiteral("COM-порт закрыт!"), LogColor::Red);
        else if (!writeRows())
            return; // the call is gone: no closing line
        if (m_changed || m_windows)
            m_log.log(QStringLiteral("Запись настроек завершена"), LogColor::Green);
        else
            m_log.log(QStringLiteral("Данные настроек не изменены пользователем."), LogColor::Blue);
    }

private:
    using Sent = Exchange::Kind;
    static constexpr int kReplySeconds = 3;

    // False when the carrier went.
    bool writeRows()
    {
        // Rows run up to and including the device clock. The archive start is handled after the
        // loop by writeArchiveStart.
        for (int row = 0; row <= DeviceClock; ++row) {
            if (m_settings.isChanged(row)) {
                // Window rows are only noted here. Once the loop has passed GprsLength, every
                // changed window row goes out together after the joint check.
                if (row >= GsmStart && row <= GprsLength) {
                    m_windows = true;
                } else {
                    // The flag is set as soon as the row differs, whether or not its send then
                    // succeeds.
                    m_changed = true;
                    // Any outcome other than a lost carrier, a refusal included, lets the loop go
                    // on to the next row.
                    if (sendPlainRow(row) == Sent::CarrierLost)
                        return false;
                }
            }
            // This runs after the GprsLength row itself has been examined, so every differing
            // window row has already set m_windows.
            if (row == GprsLength && m_windows && !writeWindows())
                return false;
        }
        return writeArchiveStart();
    }

    Sent sendPlainRow(int row)
    {
        const QString text = m_settings.value(row);
        if (row < Phone1 || row > Phone3)
            return send(row, text);
        QString number = text;
        // Example: "8-000-000-00-00" loses its dashes to become "80000000000", which has 11
        // characters and is sent in that form. An empty number is sent as it is.
        number.remove(u'-');
        // Only the length check trims; the number sent keeps any leading or trailing blanks.
        if (number.trimmed().size() == 11 || number.isEmpty())
            return send(row, number);
        m_log.log(QStringLiteral("Значение [") + caption(row) + QStringLiteral("] = ") + text +
                      QStringLiteral("не перезаписано! Некорректный номер телефона"),
                  LogColor::Red);
        return Sent::Failed;
    }

    // The row's key with `value`; the log shows the row's own text.
    Sent send(int row, const QString &value)
    {
        // The baseline and text are taken before the exchange, so the log line shows the value the
        // unit held and the one it now holds.
        const QString old = m_settings.baseline(row);
        const QString text = m_settings.value(row);
        // A value that cannot be sent as a command is refused before anything is sent.
        if (!ReplyText::isSendable(value)) {
            m_log.log(QStringLiteral("Введено некорректное значение [") + caption(row) +
                          QStringLiteral("]!"),
                      LogColor::Red);
            return Sent::Failed;
        }
        const Exchange::Outcome outcome = Exchange::run(
            m_link, CommandSet::assignment(Protocol::kProtocolKeys[row], value), kReplySeconds,
            {.line = QStringLiteral("Не удалось перезаписать значение [") + caption(row) +
                     QStringLiteral("]!")});
        if (outcome.confirmed()) {
            m_log.log(QStringLiteral("Перезапись [") + caption(row) + QStringLiteral("]: ") + old +
                          QStringLiteral(" --> ") + text,
                      LogColor::Blue);
            // The baseline takes the row's own text, not the sent value. So a phone number sent
            // without its dashes still matches its row and stops showing as changed.
            m_settings.setBaseline(row, text);
        }
        return outcome.kind;
    }

    void notWritten(int row)
    {
        m_log.log(QStringLiteral("Значение [") + caption(row) +
                      QStringLiteral("] не перезаписано!"),
                  LogColor::Red);
    }

    // The two windows go as a group, checked together on the rows' current texts.
    bool writeWindows()
    {
        const WindowCheck check =
            SettingsWrite::checkWindows(m_settings.value(GsmStart), m_settings.value(GsmLength),
                                        m_settings.value(GprsStart), m_settings.value(GprsLength));
        switch (check.verdict) {
        case WindowCheck::Invalid:
            m_log.log(check.refusal, LogColor::Red);
            // An invalid window refuses all four rows, changed or not, because they go as one
            // group.
            for (int row = GsmStart; row <= GprsLength; ++row)
                notWritten(row);
            return true;
        case WindowCheck::Overlap:
            m_log.log(QStringLiteral("GPRS и GSM окна не должны пересекаться! "), LogColor::Red);
            // An overlap names only the window rows the operator changed.
            for (int row = GsmStart; row <= GprsLength; ++row) {
                if (m_settings.isChanged(row))
                    notWritten(row);
            }
            return true;
        case WindowCheck::Accepted:
            for (int row = GsmStart; row <= GprsLength; ++row) {
                // Sending stops only on a lost carrier; a refused row still leaves the remaining
                // rows to be tried.
                if (m_settings.isChanged(row) &&
                    send(row, m_settings.value(row)) == Sent::CarrierLost)
                    return false;
            }
            return true;
        }
        return true;
    }

    bool writeArchiveStart()
    {
        if (!m_settings.isChanged(ArchiveStart))
            return true;
        const QString text = m_settings.value(ArchiveStart);
        // The text is split at its first blank: the date before it, the time after it.
        const qsizetype space = text.indexOf(u' ');
        const QString datePart = space < 0 ? QString() : text.left(space);
        // With no blank, space is -1, so the time part is the whole text and the date part is
        // empty.
        const QString timePart = text.mid(space + 1);
        double date = 0;
        double time = 0;
        if (!ValueChecks::TryParseDate(datePart, date)) {
            // Skipped, but never in silence: the row stays blue and the operator is told why.
            m_log.log(QStringLiteral("Введено некорректное значение [") + caption(ArchiveStart) +
                          QStringLiteral("]!"),
                      LogColor::Red);
            return true;
        }
        if (!ValueChecks::TryParseTime(timePart, time)) {
            m_log.log(QStringLiteral("Введено некорректное время начальной даты считывания архива "
                                     "Тавикс-М"),
                      LogColor::Red);
            return true;
        }
        // An archive start that fails to parse does not by itself count as a change for the
        // closing line.
        m_changed = true;
        const QString old = m_settings.baseline(ArchiveStart);
        // The value is sent under the archive-reading key, in the unit's date format built from
        // the parsed date and time. The log and the baseline keep the operator's text.
        const Exchange::Outcome outcome = Exchange::run(
            m_link,
            CommandSet::assignment(Protocol::kProtocolKeys[Protocol::ReadArchive4],
                                   CommandSet::wireDate(ValueChecks::toDateTime(date, time))),
            kReplySeconds,
            {.line =
                 QStringLiteral("Не удалось перезаписать нач. дату считывания архива Тавикс-М!")});
        if (outcome.confirmed()) {
            m_log.log(QStringLiteral("Перезапись [") + caption(ArchiveStart) +
                          QStringLiteral("]: ") + old + QStringLiteral(" --> ") + text,
                      LogColor::Blue);
            m_settings.setBaseline(ArchiveStart, text);
        }
        // Only a lost carrier stops the run; a refusal leaves the row changed.
        return !outcome.carrierLost();
    }

    UnitLink &m_link;
    LogSink &m_log;
    SettingsModel &m_settings;
    bool m_changed = false; // a row outside the windows differed, or the archive date was sent
    bool m_windows = false; // a window row differed
};

} // namespace

void writeSettings(UnitLink &link, SettingsModel &settings)
{
    SettingsWriter(link, settings).run();
}

void writeClock(UnitLink &link, SettingsModel &settings, int row, const QString &text)
{
    LogSink &log = link.log();
    // With the port closed, only setValue is called, so the row differs from its baseline and the
    // page's write picks it up later.
    if (!link.isOpen()) {
        // This line spells "СОМ" in Cyrillic letters.
        log.log(QStringLiteral("\u0421\u041E\u041C-порт закрыт!"), LogColor::Red);
        // The operator's value is kept: the page's write sends it once connected.
        settings.setValue(row, text);
        return;
    }
    // Any row other than DeviceClock is sent under the archive-reading key.
    const bool clock = row == DeviceClock;
    const QString key = clock ? Protocol::kProtocolKeys[Protocol::date]
                              : Protocol::kProtocolKeys[Protocol::ReadArchive4];
    // Here the operator's text goes out as it is, with no date conversion, and two seconds for the
    // reply.
    if (!Exchange::run(link, CommandSet::assignment(key, text), 2,
                       {.boxCaption = QStringLiteral("Запись даты/времени"),
                        .boxText = QStringLiteral("Не удалось записать дату/время !")})
             .confirmed())
        return;
    log.log(clock ? QStringLiteral("Дата/время устройства перезаписана!")
                  : QStringLiteral("Нач. дата считывания архива Тавикс-М перезаписана!"),
            LogColor::Blue);
    // Setting both value and baseline to the sent text leaves the row unchanged.
    settings.setValue(row, text);
    settings.setBaseline(row, text);
}
