#pragma once

#include <QObject>

// What a wait on an open serial device watches: the device makes it, and it says (activated)
// when bytes have arrived or the line has changed (an error, a device gone). It is made
// disabled; enabled, it keeps watching until it has said so once or is disabled again, and
// enabling it again re-arms it, saying so at once when bytes are already waiting. Once the
// device closes, the watch is over: enabling it does nothing more, so a wait on it is a plain
// pause. It may outlive its device. Activated comes from the event loop of the thread that
// made it, never from inside setEnabled.
class ArrivalWatch : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void setEnabled(bool on) = 0;
    virtual bool isEnabled() const = 0;

Q_SIGNALS:
    void activated();
};
