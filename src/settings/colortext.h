#pragma once

#include <QColor>
#include <QString>

// "#rrggbb" to a colour: the digit pairs are read as one hexadecimal number "$bbggrr" whose
// lowest byte is red. Throws the whole-number conversion's error naming that joined text.
QColor HtmlToColor(const QString &text);

// "#RRGGBB" with upper-case digits.
QString ColorToHtml(const QColor &color);
