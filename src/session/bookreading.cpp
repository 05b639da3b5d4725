/*
 * Turns the encoding and conversion names kept in a book record into enum values, by way of two
 * constant tables and one lookup template that serves both. Chapter titles take the same path, so
 * they follow the record's conversion. The tables are built on first use and never change, so
 * calls may come in any order.
 */
#include "session/bookreading.h"

#include "settings/bookrecords.h"

#include <algorithm>

const QList<EncodingChoice> &encodingChoices()
{
    // GBK is code page 936 alone; GB18030 adds its four-byte sequences, as the rule reads GBK.
    static const QList<EncodingChoice> choices = {
        {QStringLiteral("自动"), {}, TextEncoding::Undecided},
        {QStringLiteral("GBK"), QStringLiteral("GBK"), TextEncoding::Cp936},
        {QStringLiteral("GB18030"), QStringLiteral("GB18030"), TextEncoding::Gbk},
        {QStringLiteral("UTF-8"), QStringLiteral("UTF-8"), TextEncoding::Utf8},
        {QStringLiteral("UTF-16LE"), QStringLiteral("UTF-16LE"), TextEncoding::Utf16Le},
        {QStringLiteral("UTF-16BE"), QStringLiteral("UTF-16BE"), TextEncoding::Utf16Be},
        {QStringLiteral("Big5"), QStringLiteral("Big5"), TextEncoding::Big5},
    };
    return choices;
}

const QList<ConversionChoice> &conversionChoices()
{
    static const QList<ConversionChoice> choices = {
        {QStringLiteral("不转换"), {}, ScriptConversion::None},
        {QStringLiteral("简→繁"), QStringLiteral("s2t"), ScriptConversion::ToTraditional},
        {QStringLiteral("繁→简"), QStringLiteral("t2s"), ScriptConversion::ToSimplified},
    };
    return choices;
}

namespace {

// The choice of that name; the default, first, for a name no choice has.
template <typename Choice> const Choice &named(const QList<Choice> &choices, const QString &name)
{
    // The comparison is exact and heeds case: "gbk" matches no entry and so yields Undecided, not
    // Cp936.
    const auto found = std::find_if(choices.cbegin(), choices.cend(),
                                    [&](const Choice &choice) { return choice.name == name; });
    // The order of the tables matters here, and front() needs a list that is not empty. The
    // reference returned points into the caller's list, which must outlive it.
    return found == choices.cend() ? choices.front() : *found;
}

} // namespace

TextEncoding encodingOf(const BookRecord &record)
{
    return named(encodingChoices(), record.encoding).encoding;
}

ScriptConversion conversionOf(const BookRecord &record)
{
    return named(conversionChoices(), record.conversion).conversion;
}

QString chapterTitleAt(const ChapterTable &chapters, qint64 offset, const BookRecord &record)
{
    // An empty optional becomes an empty title; otherwise a copy of the title is converted and the
    // table stays unchanged.
    const std::optional<qsizetype> chapter = chapters.chapterHolding(offset);
    return chapter ? convertScript(chapters.title(*chapter).toString(), conversionOf(record))
                   : QString();
}

ScriptConversion inverseOf(ScriptConversion conversion)
{
    switch (conversion) {
    case ScriptConversion::ToTraditional:
        return ScriptConversion::ToSimplified;
    case ScriptConversion::ToSimplified:
        return ScriptConversion::ToTraditional;
    // None is its own inverse, so applying this function twice gives back the conversion it
    // started from.
    case ScriptConversion::None:
        break;
    }
    return ScriptConversion::None;
}
