#pragma once

// Widths of characters as the engine lays them out, read back from the page.

#include "support/webview.h"

#include <QStringList>

// The rendered width of each of the first count characters of the first element matching
// selector (its first child must be its text).
inline QVariantList characterWidths(QWidget *viewWindow, const QString &selector, int count)
{
    const QString script = QStringLiteral(R"JS((function () {
    var text = document.querySelector('%1').firstChild, range = document.createRange(), widths = [];
    for (var i = 0; i < %2; ++i) {
        range.setStart(text, i);
        range.setEnd(text, i + 1);
        widths.push(range.getBoundingClientRect().width);
    }
    return widths;
})())JS")
                               .arg(selector)
                               .arg(count);
    return evalJs(viewWindow, script).toList();
}

// Each character of text after the first that is not as wide as the first, with both widths;
// empty when all are.
inline QStringList narrowerThanTheFirst(const QString &text, const QVariantList &widths)
{
    if (widths.size() != text.size())
        return {QStringLiteral("%1 widths for %2 characters").arg(widths.size()).arg(text.size())};
    QStringList faults;
    const double first = widths[0].toDouble();
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (qAbs(widths[i].toDouble() - first) >= 0.5)
            faults << QStringLiteral("%1 is %2 px wide against %3 for %4")
                          .arg(text[i])
                          .arg(widths[i].toDouble())
                          .arg(first)
                          .arg(text[0]);
    }
    return faults;
}
