#pragma once

#include <QColor>

class QTextEdit;

// The coloured log pane: lines are appended in a colour and the newest stays in view. A pane
// whose paint the caller holds (updates disabled) takes the lines as they come and is
// scrolled and painted when the caller lets it.
//
// A line's colour is the one meant for a light background; on a dark one (a dark desktop
// theme) it is painted lighter, so that it reads (ReadableColor). When the pane's palette
// changes while the program runs, the lines already shown are painted again for the new
// background: a session's earlier lines must stay readable, and each line keeps the colour it
// was meant in.
namespace LogPane {

// Appends one line (a CR LF or lone CR or LF inside it starts further lines) in the colour;
// text typed afterwards has the normal text colour again. A painting pane shows it at once, the
// newest line in view; a held one is left for scrollToNewest.
void appendLine(QTextEdit *pane, const QString &text, const QColor &color);
// The colour a line meant in the colour is painted in on the pane.
QColor paintedColor(const QTextEdit *pane, const QColor &color);
// Paints the lines again whenever the pane's palette changes.
void followPalette(QTextEdit *pane);
void scrollToNewest(QTextEdit *pane);
void deleteLastLine(QTextEdit *pane);

} // namespace LogPane
