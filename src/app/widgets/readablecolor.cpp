#include "readablecolor.h"

#include <QPalette>

#include <algorithm>
#include <cmath>

namespace ReadableColor {

namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Where black and white text have the same contrast: (L + 0.05)^2 = 1.05 * 0.05.
const double kMiddleLuminance = std::sqrt(1.05 * 0.05) - 0.05;

} // namespace

double luminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool isDark(const QColor &background)
{
    return luminance(background) < kMiddleLuminance;
}

bool isDark(const QPalette &palette)
{
    return isDark(palette.color(QPalette::Window)) || isDark(palette.color(QPalette::Base));
}

QColor on(const QColor &colour, const QColor &background, bool darkPalette)
{
    if (!darkPalette)
        return colour;
    // The hue kept, the colour first brought to a light tint of itself (pure blue on black is
    // still unreadable at full saturation), then mixed with white step by step until it reads.
    const float hue = colour.hslHueF();
    const QColor start =
        QColor::fromHslF(hue < 0 ? 0.0f : hue, colour.hslSaturationF(), 0.7f).toRgb();
    QColor best = colour;
    for (int step = 0; step <= 20; ++step) {
        const double white = step / 20.0;
        const QColor mixed =
            QColor::fromRgbF(float(start.redF() + (1.0 - start.redF()) * white),
                             float(start.greenF() + (1.0 - start.greenF()) * white),
                             float(start.blueF() + (1.0 - start.blueF()) * white));
        // Rounded to the 8-bit colour that is actually painted before it is judged.
        const QColor painted = QColor(mixed.rgb());
        if (contrast(painted, background) >= kLeastContrast)
            return painted;
        if (contrast(painted, background) > contrast(best, background))
            best = painted;
    }
    // A background too light for any of them: the one that stands out most.
    return best;
}

} // namespace ReadableColor
