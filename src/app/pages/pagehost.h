#pragma once

#include "unit/unitsnapshot.h"

#include <QDateTime>
#include <QList>

#include <functional>

class QPushButton;
class QWidget;
class UnitLink;

// What a page may ask of the window around it: to run one of its operations through the
// operation runner (parked while a keep-alive tick is talking, the button off and the busy
// cursor on while it runs, the keep-alive stopped and the pages disabled around it), against a
// link bound to the port open when it starts; and what the pages need to know of the
// connection and the time.
class PageHost
{
public:
    virtual ~PageHost() = default;

    // ifDropped runs instead when a parked operation never runs (the keep-alive exchange it
    // waited for found the connection gone), so what the operator asked for is not lost unseen.
    virtual void runOperation(QPushButton *button, std::function<void(UnitLink &)> operation,
                              std::function<void()> ifDropped = {}) = 0;

    // Before an action that would overwrite values the operator changed on these pages and has
    // not written: asks the operator when there are any. True to go on: nothing would be lost,
    // or the operator said Yes and control (what asked) is still enabled, the connection not
    // having gone while the question was open.
    virtual bool mayOverwrite(const QList<Snapshot::Page> &pages, const QWidget *control) = 0;

    // Whether a GSM data call is up.
    virtual bool modemSessionActive() const = 0;
    // Whether the last connect-time read of all settings succeeded.
    virtual bool settingsReadOk() const = 0;
    // The computer's date and time (tests drive their own).
    virtual QDateTime currentDateTime() const = 0;
};
