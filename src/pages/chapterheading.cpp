#include "pages/chapterheading.h"

#include <QString>
#include <QStringList>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\u3000';
}

bool isNumeral(QChar c)
{
    static const QString numerals = QStringLiteral(
        "〇一二三四五六七八九十百千万零两壹贰叁肆伍陆柒捌玖拾佰仟0123456789０１２３４５６７８９");
    return numerals.contains(c);
}

const QStringList &namedHeadings()
{
    static const QStringList names = {QStringLiteral("序章"), QStringLiteral("楔子"),
                                      QStringLiteral("引子"), QStringLiteral("序言"),
                                      QStringLiteral("前言"), QStringLiteral("后记"),
                                      QStringLiteral("尾声"), QStringLiteral("番外")};
    return names;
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
    for (const QString &name : namedHeadings()) {
        if (text.startsWith(name))
            return text.size() == name.size() || isBlank(text[name.size()]);
    }
    if (text[0] != u'第')
        return false;
    qsizetype at = 1;
    while (at < text.size() && isBlank(text[at]))
        ++at;
    const qsizetype digits = at;
    while (at < text.size() && isNumeral(text[at]))
        ++at;
    if (at == digits)
        return false;
    while (at < text.size() && isBlank(text[at]))
        ++at;
    return at < text.size() && QStringView(u"章回节卷集部篇").contains(text[at]);
}

QStringView headingFirstCharacters()
{
    static const QString firsts = [] {
        QString chars(1, u'第');
        for (const QString &name : namedHeadings()) {
            if (!chars.contains(name.front()))
                chars.append(name.front());
        }
        return chars;
    }();
    return firsts;
}
