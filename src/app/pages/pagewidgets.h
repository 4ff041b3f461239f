#pragma once

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QStringList>

// Small helpers the pages build their controls with. Every control carries its object name,
// the name the rest of the program and the operators' instructions use.
namespace PageWidgets {

template <class W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

inline QPushButton *button(const char *name, const QString &caption)
{
    return named(new QPushButton(caption), name);
}

inline QComboBox *dropDownList(const char *name, const QStringList &items)
{
    auto *box = named(new QComboBox, name);
    box->addItems(items);
    box->setCurrentIndex(-1);
    return box;
}

// The label names the field: it is the field's buddy (a screen reader reads the label with the
// field, not the field's value alone), and the field's accessible name is the label's text
// without its colon, with the unit after a comma when the field has one.
inline void labelField(QLabel *label, QWidget *field, const QString &unit = QString())
{
    label->setBuddy(field);
    QString name = label->text().trimmed();
    if (name.endsWith(u':'))
        name.chop(1);
    if (!unit.isEmpty())
        name += QStringLiteral(", ") + unit;
    field->setAccessibleName(name);
}

// Buttons at the right end of a row.
inline QHBoxLayout *buttonRow(std::initializer_list<QWidget *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (QWidget *b : buttons)
        row->addWidget(b);
    return row;
}

} // namespace PageWidgets
