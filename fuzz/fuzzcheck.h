#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>

// A disagreement with the model is a crash to libFuzzer, which then keeps the input.
[[noreturn]] inline void fuzzFailure(const QString &what)
{
    std::fprintf(stderr, "disagreement: %s\n", what.toUtf8().constData());
    std::abort();
}

// A text as C escapes, so blanks, line ends and stray bytes show in a report.
inline QString shown(const QByteArray &bytes)
{
    QString text = QStringLiteral("\"");
    for (const char c : bytes) {
        const uchar byte = uchar(c);
        if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\')
            text += QLatin1Char(c);
        else
            text += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return text + QLatin1Char('"');
}

inline QString shown(const QString &text)
{
    return shown(text.toUtf8());
}
