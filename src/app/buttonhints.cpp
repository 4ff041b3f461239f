/*
 * Each added button gets a pair of text callbacks, stored in a hash keyed by the button, and this
 * object filters that button's events. A ToolTip or EnabledChange event rebuilds the tip from the
 * callbacks, and the button's destruction drops its entry.
 */
#include "buttonhints.h"

#include "app/guarded.h"

#include <QAbstractButton>
#include <QEvent>

ButtonHints::ButtonHints(QObject *parent) : QObject(parent)
{
}

void ButtonHints::add(QAbstractButton *button, Text does, Text whyOff)
{
    m_hints.insert(button, Hint{std::move(does), std::move(whyOff)});
    // The hash is keyed by QObject* so that the pointer the destroyed signal passes can remove the
    // entry without a cast to a button that is no longer whole.
    connect(button, &QObject::destroyed, this, [this](QObject *gone) { m_hints.remove(gone); });
    button->installEventFilter(this);
    update(button);
}

void ButtonHints::add(QAbstractButton *button, const QString &does, Text whyOff)
{
    Text always = [does] {
        return does;
    };
    add(button, std::move(always), std::move(whyOff));
}

QString ButtonHints::tipOf(const QString &does, bool enabled, const QString &whyOff)
{
    if (enabled || whyOff.isEmpty())
        return does;
    return does + QStringLiteral("\nНедоступно: ") + whyOff;
}

void ButtonHints::update(QAbstractButton *button) const
{
    const auto hint = m_hints.constFind(button);
    if (hint == m_hints.cend())
        return;
    const bool enabled = button->isEnabled();
    // whyOff is called only while the button is off, and the tip is set only when it differs from
    // the one shown.
    const QString tip = tipOf(hint->does(), enabled, enabled ? QString() : hint->whyOff());
    if (button->toolTip() != tip)
        button->setToolTip(tip);
}

bool ButtonHints::eventFilter(QObject *watched, QEvent *event)
{
    // Qt delivers a tool tip's event to a button that is off as well.
    if (event->type() == QEvent::ToolTip || event->type() == QEvent::EnabledChange)
        guarded([&] { update(static_cast<QAbstractButton *>(watched)); });
    return QObject::eventFilter(watched, event);
}
