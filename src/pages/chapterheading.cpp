#include "pages/chapterheading.h"

#include <QString>

namespace {

// A heading begins with a head: 第, a number and a unit, or a name. The head ends the line or
// is followed by a blank, punctuation or a symbol, or, after a unit only, by a short title
// glued to it ("第12节风起"): the rest of the line, at most kMaxGluedTitle characters and none
// of them in kSentencePunctuation. That tells it from a sentence that merely begins like a
// heading ("第三部分内容在此。", or a line cut before its sentence ends at a comma).
constexpr qsizetype kMaxGluedTitle = 15;
constexpr QStringView kSentencePunctuation = u"。！？；：，、…!?;:,";

constexpr QStringView kUnits = u"章回节卷集部篇";

// Named headings stand alone or before a blank or punctuation, never glued to a word
// ("前言不搭后语"). 番外 may carry a number or 篇.
constexpr QStringView kExtra = u"番外";
constexpr QStringView kNamedHeadings[] = {u"序章", u"序言", u"楔子", u"引子",     u"前言",
                                          u"后记", u"尾声", u"终章", u"完本感言", kExtra};

// A plain loop: QStringView::contains is a library call, several times slower on sets this small.
bool holds(QStringView set, QChar c)
{
    for (QChar member : set) {
        if (member == c)
            return true;
    }
    return false;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\u3000';
}

bool isNumeral(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'０' && u <= u'９') ||
           holds(u"〇一二三四五六七八九十百千万零两壹贰叁肆伍陆柒捌玖拾佰仟", c);
}

qsizetype skipBlanks(QStringView text, qsizetype at)
{
    while (at < text.size() && isBlank(text[at]))
        ++at;
    return at;
}

qsizetype skipNumerals(QStringView text, qsizetype at)
{
    while (at < text.size() && isNumeral(text[at]))
        ++at;
    return at;
}

// The end of 第, a number and a unit at the start of text, blanks allowed around the number;
// 0 when text does not begin so.
qsizetype numberedHeadEnd(QStringView text)
{
    if (text[0] != u'第')
        return 0;
    const qsizetype number = skipBlanks(text, 1);
    const qsizetype numberEnd = skipNumerals(text, number);
    if (numberEnd == number)
        return 0;
    const qsizetype unit = skipBlanks(text, numberEnd);
    return unit < text.size() && holds(kUnits, text[unit]) ? unit + 1 : 0;
}

// The end of a named heading at the start of text; 0 when there is none.
qsizetype namedHeadEnd(QStringView text)
{
    for (QStringView name : kNamedHeadings) {
        if (text.front() != name.front() || !text.startsWith(name))
            continue;
        if (name != kExtra)
            return name.size();
        if (name.size() < text.size() && text[name.size()] == u'篇')
            return name.size() + 1;
        return skipNumerals(text, name.size());
    }
    return 0;
}

// Whether the head ending at `at` is set apart from what follows it.
bool endsHead(QStringView text, qsizetype at)
{
    if (at == text.size())
        return true;
    const QChar next = text[at];
    return isBlank(next) || next.isPunct() || next.isSymbol();
}

bool isGluedTitle(QStringView title)
{
    if (title.size() > kMaxGluedTitle)
        return false;
    for (QChar c : title) {
        if (holds(kSentencePunctuation, c))
            return false;
    }
    return true;
}

} // namespace

QStringView stripBlanks(QStringView line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isBlank(line[begin]))
        ++begin;
    while (end > begin && isBlank(line[end - 1]))
        --end;
    return line.sliced(begin, end - begin);
}

bool isHeading(QStringView line)
{
    const QStringView text = stripBlanks(line);
    if (text.isEmpty() || text.size() > kMaxHeadingLength)
        return false;
    if (const qsizetype unitEnd = numberedHeadEnd(text))
        return endsHead(text, unitEnd) || isGluedTitle(text.sliced(unitEnd));
    const qsizetype nameEnd = namedHeadEnd(text);
    return nameEnd > 0 && endsHead(text, nameEnd);
}

QStringView headingFirstCharacters()
{
    static const QString firsts = [] {
        QString chars(1, u'第');
        for (QStringView name : kNamedHeadings) {
            if (!chars.contains(name.front()))
                chars.append(name.front());
        }
        return chars;
    }();
    return firsts;
}
