/*
 * Runs the service page's maintenance actions on the unit: clearing its settings, erasing its
 * archive and parametrising its modem. Clearing and erasing ask the operator first, with No as the
 * default. Each action logs a start line and sends nothing when the port is closed. Clearing sends
 * a fixed sequence of assignments, each through clear, which logs its own result and never stops
 * the sequence on a refusal. Afterwards the pages are filled again through the readBack callback.
 * Archive erasure and modem setup are single exchanges whose success is both logged and shown in a
 * box.
 */
#include "maintenanceops.h"

#include "link/exchange.h"
#include "link/logsink.h"
#include "link/unitlink.h"
#include "protocol/commandset.h"
#include "protocol/protocolkeys.h"
#include "protocol/settingsrows.h"

namespace {

// One clearing command: its success or failure line, and no carrier check; true when the unit
// confirmed.
bool clear(UnitLink &link, const QString &command, const QString &done, const QString &failed)
{
    // Two seconds are allowed for a reply. Callers use the result only to decide whether dependent
    // commands follow.
    const bool confirmed =
        Exchange::run(link, command, 2, {.line = failed, .checkCarrier = false}).confirmed();
    if (confirmed)
        link.log().log(done, LogColor::Blue);
    return confirmed;
}

void sendClearingCommands(UnitLink &link, const QStringList &connectors)
{
    // Rows 0 to Phone3 are cleared in table order. Window starts become 00:00:00, lengths become
    // 0, and every other row gets an empty value.
    for (int i = 0; i <= SettingsRows::Phone3; ++i) {
        QString value;
        if (i == SettingsRows::GsmStart || i == SettingsRows::GprsStart)
            value = QStringLiteral("00:00:00");
        else if (i == SettingsRows::GsmLength || i == SettingsRows::GprsLength)
            value = QStringLiteral("0");
        const QString row = SettingsRows::kKeys[i];
        // A refusal is logged, and the next row is still sent.
        clear(link, CommandSet::assignment(Protocol::kProtocolKeys[i], value),
              QStringLiteral("Очистка параметра [") + row + u']',
              QStringLiteral("Ошибка очистки параметра [") + row + u']');
    }
    // Every sensor normally open; their reactions are reset only when that was taken.
    if (clear(link, CommandSet::assignment(QStringLiteral("ESTATSENS"), QString()),
              QStringLiteral("Установка нормального состояния датчиков - разомкнутое"),
              QStringLiteral("Ошибка установки нормального состояния датчиков"))) {
        // The masks of sensors 1 to 6 are set to zero one by one; a refused mask does not stop the
        // others.
        for (int n = 1; n <= 6; ++n) {
            const QString sensor = QStringLiteral("Датчик") + QString::number(n);
            clear(link,
                  CommandSet::assignment(QStringLiteral("Mask") + QString::number(n),
                                         QStringLiteral("0")),
                  sensor + QStringLiteral(": сброс реакции на срабатывание"),
                  sensor + QStringLiteral(": ошибка сброса реакции на срабатывание"));
        }
    }
    // "Cброс" begins with a Latin C.
    clear(link, CommandSet::assignment(QStringLiteral("SELDEVICE"), QStringLiteral("0")),
          QStringLiteral("C\u0431\u0440\u043E\u0441 опроса корректоров"),
          QStringLiteral("Ошибка сброса корректоров"));
    // Each of the three connectors gets the same speed.
    for (int n = 1; n <= 3; ++n) {
        clear(link,
              CommandSet::assignment(QStringLiteral("BrInt") + QString::number(n),
                                     QStringLiteral("19200")),
              connectors.value(n - 1) +
                  QStringLiteral(" установка скорости опроса = 19200 бит/сек"),
              QStringLiteral("Ошибка установки скорости опроса"));
    }
    clear(link, CommandSet::assignment(QStringLiteral("DefaultDev"), QString()),
          QStringLiteral("Сброс разъема по умолчанию"),
          QStringLiteral("Ошибка сброса прибора по умолчанию"));
}

} // namespace

void clearSettings(UnitLink &link, const QStringList &connectors,
                   const std::function<void()> &readBack)
{
    if (!link.confirm(QStringLiteral("Настройки Тавикс-М"),
                      QStringLiteral("Очистить настройки прибора Тавикс-М?"), QString(),
                      DefaultAnswer::No))
        return;
    LogSink &log = link.log();
    log.log(QStringLiteral("Старт очищения настроек прибора Тавикс-М ..."), LogColor::Green);
    // A ConnectionLost goes straight out without readBack. Any other exception runs readBack
    // before being rethrown. A normal end calls readBack after the try, even when the port was
    // closed and nothing was sent.
    try {
        if (link.isOpen())
            sendClearingCommands(link, connectors);
        else
            log.log(QStringLiteral("COM-порт закрыт!"), LogColor::Red);
    } catch (const ConnectionLost &) {
        // Nothing is left to read back through: the sequence ends at the loss.
        throw;
    } catch (...) {
        // The pages show what the unit holds now, whatever happened to the sequence; the
        // first error is the one reported.
        try {
            // readBack's own exception is swallowed, so the original exception is the one
            // rethrown.
            readBack();
        } catch (...) {
        }
        throw;
    }
    readBack();
}

void clearArchive(UnitLink &link)
{
    const QString title = QStringLiteral("Удаление архива прибора Тавикс-М");
    if (!link.confirm(title, QStringLiteral("Удалить архив прибора Тавикс-М?"), QString(),
                      DefaultAnswer::No))
        return;
    LogSink &log = link.log();
    log.log(QStringLiteral("Старт удаления архива прибора Тавикс-М ..."), LogColor::Green);
    if (!link.isOpen()) {
        log.log(QStringLiteral("COM-порт закрыт!"), LogColor::Red);
        return;
    }
    const QString failed = QStringLiteral("Ошибка удаления архива прибора Тавикс-М!");
    // The erase is a query with three seconds for the reply. A failure goes to the log and into a
    // box under the same title.
    if (!Exchange::run(link, CommandSet::query(QStringLiteral("ERASEARCH")), 3,
                       {.line = failed, .boxCaption = title, .boxText = failed})
             .confirmed())
        return;
    const QString done = QStringLiteral("Архив прибора Тавикс-М удален!");
    log.log(done, LogColor::Blue);
    link.inform(title, done);
}

void setUpModem(UnitLink &link)
{
    LogSink &log = link.log();
    log.log(QStringLiteral("Старт параметризации модема..."), LogColor::Green);
    if (!link.isOpen()) {
        log.log(QStringLiteral("COM-порт закрыт!"), LogColor::Red);
        return;
    }
    // The box title is shared by the failure box and the success notice.
    const QString title = QStringLiteral("Считывание данных");
    const QString failed = QStringLiteral("Ошибка парметризации!");
    // Told in the log and in a box either way; a failure is not checked for a lost carrier.
    if (!Exchange::runProcedure(
             link, CommandSet::query(QStringLiteral("mdmprm")), 50,
             {.line = failed, .boxCaption = title, .boxText = failed, .checkCarrier = false})
             .confirmed())
        return;
    const QString done = QStringLiteral("Модем параметризован!");
    log.log(done, LogColor::Green);
    link.inform(title, done);
}
