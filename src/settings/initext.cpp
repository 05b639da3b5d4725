#include "settings/initext.h"

#include <QByteArrayView>

namespace {

struct Line
{
    qsizetype begin;
    qsizetype end; // before the line end
    qsizetype next;
};

// Where the key's line is, or where a new one goes, in the first matching section.
struct Placement
{
    bool sectionFound = false;
    qsizetype insertAt = -1;
    std::optional<Line> keyLine;
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool sameName(QByteArrayView bytes, const QString &name)
{
    return QString::fromUtf8(bytes).compare(name, Qt::CaseInsensitive) == 0;
}

// A line ends at CR LF, at a lone CR or at a lone LF, as hand-edited files on any system have them.
Line lineAt(const QByteArray &content, qsizetype begin)
{
    qsizetype end = begin;
    while (end < content.size() && content[end] != '\n' && content[end] != '\r')
        ++end;
    qsizetype next = end;
    if (next < content.size())
        next +=
            content[next] == '\r' && next + 1 < content.size() && content[next + 1] == '\n' ? 2 : 1;
    return {begin, end, next};
}

// The name between the opening bracket and the last closing one; nothing for other lines.
std::optional<QByteArrayView> sectionName(QByteArrayView line)
{
    if (!line.startsWith('['))
        return std::nullopt;
    const qsizetype close = line.lastIndexOf(']');
    if (close < 1)
        return std::nullopt;
    return line.sliced(1, close - 1).trimmed();
}

// The value part of a key line, as it reads back.
QByteArray valueOf(QByteArrayView text)
{
    text = text.sliced(text.indexOf('=') + 1).trimmed();
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.sliced(1, text.size() - 2);
    return text.toByteArray();
}

// The text of a line without its line end, the file's byte-order mark or the blanks around it.
QByteArrayView lineText(const QByteArray &content, const Line &line)
{
    static constexpr QByteArrayView Bom("\xEF\xBB\xBF");
    QByteArrayView text(content.constData() + line.begin, line.end - line.begin);
    if (line.begin == 0 && text.startsWith(Bom))
        text = text.sliced(Bom.size());
    return text.trimmed();
}

// Where the first matching section stands: its heading's line, the line after it, and the
// next heading (or the end).
struct SectionSpan
{
    qsizetype heading;
    qsizetype body;
    qsizetype end;
};

std::optional<SectionSpan> findSection(const QByteArray &content, const QString &section)
{
    std::optional<SectionSpan> span;
    for (qsizetype pos = 0; pos < content.size();) {
        const Line line = lineAt(content, pos);
        pos = line.next;
        const auto name = sectionName(lineText(content, line));
        if (!name)
            continue;
        if (span) {
            span->end = line.begin;
            return span;
        }
        if (sameName(*name, section))
            span = SectionSpan{line.begin, line.next, content.size()};
    }
    return span;
}

// Calls visit with each line of the span's body and its text.
template <typename Visit>
void forEachLine(const QByteArray &content, const SectionSpan &span, Visit visit)
{
    for (qsizetype pos = span.body; pos < span.end;) {
        const Line line = lineAt(content, pos);
        pos = line.next;
        visit(line, lineText(content, line));
    }
}

Placement locate(const QByteArray &content, const QString &section, const QString &key)
{
    Placement placement;
    const std::optional<SectionSpan> span = findSection(content, section);
    if (!span)
        return placement;
    placement.sectionFound = true;
    placement.insertAt = span->body;
    forEachLine(content, *span, [&](const Line &line, QByteArrayView text) {
        if (text.isEmpty())
            return;
        placement.insertAt = line.next;
        const qsizetype equals = text.indexOf('=');
        if (!placement.keyLine && equals >= 0 && sameName(text.first(equals).trimmed(), key))
            placement.keyLine = line;
    });
    return placement;
}

// The file's first line end, so that added lines keep its style.
QByteArray lineEndOf(const QByteArray &content)
{
    const Line first = lineAt(content, 0);
    return first.end < first.next ? content.mid(first.end, first.next - first.end)
                                  : QByteArray("\n");
}

QByteArray storedForm(const QString &value)
{
    const QByteArray bytes = value.toUtf8();
    if (bytes.isEmpty())
        return bytes;
    const bool quoted = bytes.size() >= 2 && bytes.front() == '"' && bytes.back() == '"';
    if (quoted || isBlank(bytes.front()) || isBlank(bytes.back()))
        return '"' + bytes + '"';
    return bytes;
}

bool storableName(const QByteArray &name)
{
    return !name.isEmpty() && QByteArrayView(name).trimmed() == name && !name.contains('\n') &&
           !name.contains('\r');
}

} // namespace

std::optional<QByteArray> iniValue(const QByteArray &content, const QString &section,
                                   const QString &key)
{
    const Placement placement = locate(content, section, key);
    if (!placement.keyLine)
        return std::nullopt;
    const Line &line = *placement.keyLine;
    return valueOf(QByteArrayView(content.constData() + line.begin, line.end - line.begin));
}

QList<QPair<QByteArray, QByteArray>> iniSection(const QByteArray &content, const QString &section)
{
    QList<QPair<QByteArray, QByteArray>> keys;
    if (const std::optional<SectionSpan> span = findSection(content, section)) {
        forEachLine(content, *span, [&keys](const Line &, QByteArrayView text) {
            const qsizetype equals = text.indexOf('=');
            if (equals >= 0)
                keys.append({text.first(equals).trimmed().toByteArray(), valueOf(text)});
        });
    }
    return keys;
}

QByteArray iniWithoutKey(const QByteArray &content, const QString &section, const QString &key)
{
    const Placement placement = locate(content, section, key);
    if (!placement.keyLine)
        return content;
    const Line &line = *placement.keyLine;
    return QByteArray(content).remove(line.begin, line.next - line.begin);
}

QByteArray iniWithoutSection(const QByteArray &content, const QString &section)
{
    const std::optional<SectionSpan> span = findSection(content, section);
    return span ? QByteArray(content).remove(span->heading, span->end - span->heading) : content;
}

bool iniStorable(const QString &section, const QString &key, const QString &value)
{
    // A lone surrogate has no UTF-8 form and would read back as another character.
    if (!section.isValidUtf16() || !key.isValidUtf16() || !value.isValidUtf16())
        return false;
    const QByteArray keyBytes = key.toUtf8();
    return storableName(section.toUtf8()) && storableName(keyBytes) && !keyBytes.contains('=') &&
           !keyBytes.startsWith('[') && !value.contains(QLatin1Char('\n')) &&
           !value.contains(QLatin1Char('\r'));
}

QByteArray iniWithValue(const QByteArray &content, const QString &section, const QString &key,
                        const QString &value)
{
    const QByteArray entry = key.toUtf8() + '=' + storedForm(value);
    const QByteArray lineEnd = lineEndOf(content);
    const Placement placement = locate(content, section, key);
    QByteArray result = content;
    if (placement.keyLine) {
        const Line &line = *placement.keyLine;
        return result.replace(line.begin, line.end - line.begin, entry);
    }
    // The last line of a file may lack its line end; a line added after it must not join it.
    const bool openLastLine =
        !content.isEmpty() && !content.endsWith('\n') && !content.endsWith('\r');
    if (placement.sectionFound) {
        QByteArray added = entry + lineEnd;
        if (placement.insertAt == content.size() && openLastLine)
            added.prepend(lineEnd);
        return result.insert(placement.insertAt, added);
    }
    if (openLastLine)
        result += lineEnd;
    return result + '[' + section.toUtf8() + ']' + lineEnd + entry + lineEnd;
}
