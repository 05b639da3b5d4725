/*
 * Turns a bookmark into one tab-separated line of text and back. bookmarkLine cuts the excerpt and
 * note first and escapes them after, so the limits count unescaped characters and a cut never
 * splits an escape pair. bookmarkFromLine splits at the tabs before it unescapes, which works
 * because an escaped text holds no raw tab.
 */
#include "settings/bookmarktext.h"

#include <QStringList>

namespace {

QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::optional<QString> unescaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\') {
            out += text[i];
            continue;
        }
        // A backslash at the very end, or one before a character that escaped never puts there,
        // makes the whole text unreadable instead of being kept as it stands.
        if (++i == text.size())
            return std::nullopt;
        switch (text[i].unicode()) {
        case '\\':
            out += u'\\';
            break;
        case 't':
            out += u'\t';
            break;
        case 'n':
            out += u'\n';
            break;
        case 'r':
            out += u'\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

} // namespace

QString cutText(const QString &text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    // With length 40 and a surrogate pair at indexes 39 and 40, the cut falls back to 39 units.
    if (length > 0 && text[length - 1].isHighSurrogate())
        --length;
    return text.first(length);
}

QString bookmarkLine(const Bookmark &bookmark)
{
    return QStringList{QString::number(bookmark.offset), bookmark.made,
                       escaped(cutText(bookmark.excerpt, MaxExcerptLength)),
                       escaped(cutText(bookmark.note, MaxNoteLength))}
        .join(u'\t');
}

std::optional<Bookmark> bookmarkFromLine(const QString &line)
{
    const QStringList fields = line.split(u'\t');
    // split keeps empty fields, so a bookmark without a note still gives four.
    if (fields.size() != 4)
        return std::nullopt;
    bool converted = false;
    const qint64 offset = fields[0].toLongLong(&converted);
    const std::optional<QString> excerpt = unescaped(fields[2]);
    const std::optional<QString> note = unescaped(fields[3]);
    if (!converted || offset < 0 || !excerpt || !note)
        return std::nullopt;
    return Bookmark{offset, fields[1], *excerpt, *note};
}
