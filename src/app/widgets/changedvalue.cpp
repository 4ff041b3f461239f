#include "changedvalue.h"

#include "readablecolor.h"

#include <QPalette>
#include <QWidget>

namespace ChangedValue {

namespace {

// How much lighter than the button colour a style may paint a drop-down list's face, in
// percent: Fusion's gradient reaches about 135 %, this leaves a margin above it.
constexpr int kLightestFace = 145;

} // namespace

QString description()
{
    return QStringLiteral("Изменено, ещё не записано в прибор");
}

QColor colourOn(const QColor &background, bool darkPalette)
{
    return ReadableColor::on(kBlue, background, darkPalette);
}

QFont font()
{
    QFont underlined;
    underlined.setUnderline(true);
    return underlined;
}

void markField(QWidget *field, bool changed)
{
    if (!changed) {
        // Nothing of its own: the field takes its parent's palette and font again.
        field->setPalette(QPalette());
        field->setFont(QFont());
        field->setAccessibleDescription(QString());
        return;
    }
    // The colours the field would have without a mark: its parent's.
    const QPalette inherited =
        field->parentWidget() ? field->parentWidget()->palette() : QPalette();
    QPalette marked;
    // A line of text draws on the base colour; a drop-down list on the button's, which styles
    // paint as a gradient lighter than the colour itself: the text must read on the lightest
    // part of it.
    const bool dark = ReadableColor::isDark(inherited);
    marked.setColor(QPalette::Text, colourOn(inherited.color(QPalette::Base), dark));
    marked.setColor(QPalette::ButtonText,
                    colourOn(inherited.color(QPalette::Button).lighter(kLightestFace), dark));
    field->setPalette(marked);
    field->setFont(font());
    field->setAccessibleDescription(description());
}

} // namespace ChangedValue
