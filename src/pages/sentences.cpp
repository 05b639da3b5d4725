#include "pages/sentences.h"

namespace {

bool endsSentence(QChar c)
{
    return c == u'。' || c == u'！' || c == u'？';
}

bool isLineEnd(QChar c)
{
    return c == u'\n' || c == u'\r';
}

} // namespace

Sentence nextSentence(QStringView text, qsizetype from)
{
    // Blanks, line ends among them, begin no sentence; so a piece of nothing else is passed by.
    qsizetype start = qMax<qsizetype>(from, 0);
    while (start < text.size() && text[start].isSpace())
        ++start;
    if (start >= text.size())
        return {};
    qsizetype end = start;
    while (end < text.size() && !isLineEnd(text[end]) && !endsSentence(text[end]))
        ++end;
    if (end < text.size() && endsSentence(text[end]))
        ++end;
    return {start, text.sliced(start, end - start).trimmed().size()};
}
