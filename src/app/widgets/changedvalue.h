#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QPalette;
class QWidget;

// How a value the operator changed and the unit does not hold yet is shown, in a grid's cell
// and in a field alike: blue (lighter on a dark background, so that it still reads), underlined
// for readers who do not tell blue from black (the text keeps its width, so nothing is cut in a
// fixed column), and said by a screen reader in the value's accessible description.
namespace ChangedValue {

// The changed value's colour on a light background.
inline const QColor kBlue = QColor(0, 0, 255);

// The accessible description of a changed value.
QString description();
// The colour of a changed value's text on the background, in a dark palette or a light one.
QColor colourOn(const QColor &background, bool darkPalette);
// Only the underline: merged into the font the value is drawn in otherwise.
QFont font();

// Marks a field (a line of text or a drop-down list) as changed or not: its text's colour
// against the background it inherits, the underline and the accessible description. Called
// again when the palette changes, it follows the new one.
void markField(QWidget *field, bool changed);

} // namespace ChangedValue
