#pragma once

#include <QColor>

class QPalette;

// Colours that mean something (a changed value, a log line's kind) drawn so that they can be
// read on the background they are drawn on. On a light palette a colour is kept exactly as it
// is; on a dark one (a dark desktop theme) it is made lighter, keeping its hue, until it stands
// out from the background it is drawn on at least as much as WCAG asks of normal text (4.5:1).
namespace ReadableColor {

// The contrast WCAG asks of normal text against its background.
constexpr double kLeastContrast = 4.5;

// WCAG's relative luminance, 0 (black) to 1 (white).
double luminance(const QColor &colour);
// WCAG's contrast ratio of two colours, 1 to 21, whichever is lighter.
double contrast(const QColor &a, const QColor &b);
// Whether light text reads better on the background than dark text does: black and white
// reach the same contrast on a luminance of about 0.18.
bool isDark(const QColor &background);
// Whether the palette is a dark one: its window or its base colour is dark.
bool isDark(const QPalette &palette);
// The colour as it is drawn on the background in a palette: itself in a light palette; in a
// dark one a lighter colour of the same hue with at least kLeastContrast on the background (on
// a background so light that not even white reaches it, whichever of the colour and its
// lighter ones stands out most).
QColor on(const QColor &colour, const QColor &background, bool darkPalette);

} // namespace ReadableColor
