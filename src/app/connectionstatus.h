#pragma once

#include "app/widgets/cutlabel.h"
#include "link/connection.h"

struct UnitData;

// The status bar's account of the connection (StatusState): where it stands, through which
// port at what speed and which route (with the number dialled through the modem), and which unit
// answers, derived from the connection's one state, the port it holds and the unit's identity
// as read. A failed Connect and a lost line say so until the next Connect. The unit's name and
// number are shown as plain text; a text too long for the bar is cut at its end and shown
// whole in the tool tip.
class ConnectionStatus : public CutLabel
{
    Q_OBJECT
public:
    // What the words are made of.
    struct Facts
    {
        ConnectionState state = ConnectionState::Idle;
        bool connectFailed = false; // the last Connect gave up (Idle after it)
        int dialSecondsLeft = -1;   // -1: the countdown has not started
        QString port;
        int bitsPerSecond = 0;
        ConnectionType route = ConnectionType::Line;
        QString phone;
        QString unitName; // empty when not known
        QString unitNumber;
    };
    static QString textOf(const Facts &facts);

    ConnectionStatus(const Connection &connection, const UnitData &data, QWidget *parent = nullptr);

    // A Connect starts with these choices.
    void connectStarted(const Connection::Request &request);
    // It ended so.
    void connectEnded(Connection::ConnectResult result);
    // The state the connection told.
    void showState(ConnectionState state);
    // The dial's countdown, as the log counts it.
    void showDialCountdown(int secondsLeft);

private:
    void refresh();

    const Connection &m_connection;
    const UnitData &m_data;
    Facts m_facts;
    // The identity belongs to this connection: read by its Connect or since.
    bool m_identityCurrent = false;
};
