/*
 * Builds the status bar's text from one Facts record. Connect's start and end, each state change,
 * the dial countdown and the identity's titleChanged each update part of the record. refresh then
 * reads the port, its speed and the route afresh, adds the unit's name and number only while
 * m_identityCurrent holds, and passes the whole to textOf.
 */
#include "connectionstatus.h"

#include "app/guarded.h"
#include "link/comport.h"
#include "unit/unitdata.h"

namespace {

// Text from the unit on one line: control characters and line breaks become blanks.
QString oneLine(QString text)
{
    // Each character is taken by reference, so every control character or line or paragraph
    // separator is replaced in place in this copy.
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph)
            c = u' ';
    }
    // simplified trims both ends and folds each run of blanks into one, so "A\r\n B" becomes "A
    // B".
    return text.simplified();
}

} // namespace

QString ConnectionStatus::textOf(const Facts &facts)
{
    const QString noLink = QStringLiteral("Нет связи");
    switch (facts.state) {
    case ConnectionState::Idle:
        return facts.connectFailed ? noLink + QStringLiteral(" — подключиться не удалось") : noLink;
    case ConnectionState::Dropped:
        return noLink + QStringLiteral(" — связь потеряна");
    case ConnectionState::Opening:
    case ConnectionState::PreparingModem:
    case ConnectionState::ReadingAll:
        return QStringLiteral("Подключение...");
    case ConnectionState::Dialing:
        // -1 means no countdown tick has come yet, so no seconds are shown; showDialCountdown
        // clamps a negative count to 0, so a started count always shows.
        if (facts.dialSecondsLeft < 0)
            return QStringLiteral("Набор номера...");
        return QStringLiteral("Набор номера... %1 с").arg(facts.dialSecondsLeft);
    case ConnectionState::Disconnecting:
    case ConnectionState::HangingUp:
        return QStringLiteral("Отключение...");
    case ConnectionState::Connected:
        break;
    }
    // Example: COM3 at 9600 through the modem to 123, with both name and number known, gives
    // "Подключено: COM3, 9600, GSM модем, 123 — <name> № <number>".
    QString text = QStringLiteral("Подключено: ") + facts.port + QStringLiteral(", ") +
                   QString::number(facts.bitsPerSecond) + QStringLiteral(", ");
    if (facts.route == ConnectionType::GsmModem)
        text += QStringLiteral("GSM модем, ") + facts.phone;
    else
        text += QStringLiteral("прямое");
    QStringList unit;
    if (!facts.unitName.isEmpty())
        unit << facts.unitName;
    if (!facts.unitNumber.isEmpty())
        unit << QStringLiteral("№ ") + facts.unitNumber;
    // With neither the name nor the number known, the dash and the unit part are left off.
    if (!unit.isEmpty())
        text += QStringLiteral(" — ") + unit.join(u' ');
    return text;
}

ConnectionStatus::ConnectionStatus(const Connection &connection, const UnitData &data,
                                   QWidget *parent)
    : CutLabel(parent), m_connection(connection), m_data(data)
{
    setObjectName(QStringLiteral("StatusState"));
    connect(&data.identity, &UnitIdentity::titleChanged, this, [this] {
        guarded([this] {
            m_identityCurrent = true;
            refresh();
        });
    });
    m_facts.state = connection.state();
    refresh();
}

void ConnectionStatus::connectStarted(const Connection::Request &request)
{
    m_facts.connectFailed = false;
    m_facts.phone = request.phone;
    // Until this Connect's read or titleChanged says otherwise, the identity held is treated as
    // the previous link's and is not shown.
    m_identityCurrent = false;
    refresh();
}

void ConnectionStatus::connectEnded(Connection::ConnectResult result)
{
    // Only these two results count as a failure; any other result clears the flag.
    m_facts.connectFailed = result == Connection::ConnectResult::PortNotOpened ||
                            result == Connection::ConnectResult::NotConnected;
    refresh();
}

void ConnectionStatus::showState(ConnectionState state)
{
    if (state == ConnectionState::Opening)
        m_facts.connectFailed = false;
    // Leaving Dialing resets the count, so a later dial starts again with no seconds shown.
    if (state != ConnectionState::Dialing)
        m_facts.dialSecondsLeft = -1;
    // A read that went whole told who answers; one that failed may have left another unit's.
    if (state == ConnectionState::Connected && m_data.settingsReadOk)
        m_identityCurrent = true;
    m_facts.state = state;
    refresh();
}

void ConnectionStatus::showDialCountdown(int secondsLeft)
{
    m_facts.dialSecondsLeft = std::max(0, secondsLeft);
    refresh();
}

void ConnectionStatus::refresh()
{
    if (const TComPort *port = m_connection.port()) {
        m_facts.port = port->Port();
        m_facts.bitsPerSecond = bitsPerSecond(port->baudRate());
    }
    m_facts.route = m_connection.linkType();
    m_facts.unitName = m_identityCurrent ? oneLine(m_data.identity.DeviceName) : QString();
    m_facts.unitNumber = m_identityCurrent ? oneLine(m_data.identity.DeviceNumber) : QString();
    showText(textOf(m_facts));
}
