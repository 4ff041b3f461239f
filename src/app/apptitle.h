#pragma once

#include <QString>

// The program's name, used as the caption of its general message boxes.
inline QString appTitle()
{
    return QStringLiteral("Конфигуратор Тавикс-М");
}

// The program's version as the operator sees it: in the window's title and the help.
inline QString appVersion()
{
    return QStringLiteral("1.1");
}
