#include "windowplacement.h"

#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace {

const QString kGroup = QStringLiteral("MainWindow");

// The part of the top edge that must lie on a screen for the window to be grabbed there: the
// height of a title bar, and a stretch of it a pointer can find.
constexpr int kTitleBarHeight = 24;
constexpr int kGrabbableWidth = 100;
constexpr int kGrabbableHeight = 12;
// No desktop reaches this far, in either direction or size; a number past it is a damaged file's,
// and the window's edges computed from it would run past what a coordinate holds.
constexpr int kFarthest = 1'000'000;

bool withinDesktop(int value)
{
    return value > -kFarthest && value < kFarthest;
}

} // namespace

std::optional<WindowPlacement> WindowPlacement::read(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(kGroup);
    bool allNumbers = true;
    const auto number = [&](const char *key) {
        bool ok = false;
        const int value = file.value(QString::fromLatin1(key)).toInt(&ok);
        allNumbers = allNumbers && ok;
        return value;
    };
    WindowPlacement placement;
    placement.position = QPoint(number("X"), number("Y"));
    placement.size = QSize(number("Width"), number("Height"));
    placement.maximized = file.value(QStringLiteral("Maximized")).toBool();
    if (!allNumbers || placement.size.isEmpty())
        return std::nullopt;
    for (const int value : {placement.position.x(), placement.position.y(), placement.size.width(),
                            placement.size.height()}) {
        if (!withinDesktop(value))
            return std::nullopt;
    }
    return placement;
}

bool WindowPlacement::write(const QString &path, const WindowPlacement &placement)
{
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(kGroup);
    file.setValue(QStringLiteral("X"), placement.position.x());
    file.setValue(QStringLiteral("Y"), placement.position.y());
    file.setValue(QStringLiteral("Width"), placement.size.width());
    file.setValue(QStringLiteral("Height"), placement.size.height());
    file.setValue(QStringLiteral("Maximized"), placement.maximized);
    file.endGroup();
    file.sync();
    return file.status() == QSettings::NoError;
}

int WindowPlacement::screenShowing(const QList<QRect> &screens) const
{
    const QRect topEdge(position, QSize(size.width(), kTitleBarHeight));
    const int grabbable = std::min(kGrabbableWidth, size.width());
    int best = -1;
    int bestArea = 0;
    for (int i = 0; i < screens.size(); ++i) {
        const QRect shown = topEdge & screens[i];
        if (shown.width() < grabbable || shown.height() < kGrabbableHeight)
            continue;
        const int area = shown.width() * shown.height();
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    return best;
}
