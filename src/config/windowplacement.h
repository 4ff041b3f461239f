#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

// Where the main window was on the screen when it last closed, kept for the next start in a
// small file of its own. TavixConfig.ini is shared with the Windows program and keeps none of
// it: it goes beside Log.txt, among what the program keeps for itself.
struct WindowPlacement
{
    QPoint position;        // the window's frame, top left
    QSize size;             // the window's inside, as when it was last shown not maximized
    bool maximized = false; // the size and position are then what it comes back to

    // The placement the file holds; none when there is no file or it holds no whole one.
    static std::optional<WindowPlacement> read(const QString &path);
    // False when the file could not be written.
    static bool write(const QString &path, const WindowPlacement &placement);

    // The screen (by its index among the available areas given) that holds the most of the
    // window's top edge, where its title bar is grabbed; -1 when no screen holds enough of it
    // to grab (a screen unplugged, the resolution lowered since).
    int screenShowing(const QList<QRect> &screens) const;
};
