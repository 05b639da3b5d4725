/*
 * Fuzzes reads and writes of an INI file against a small model of its rules. Each input sets up
 * the path as a directory, as nothing or as a file with arbitrary content, then drives a Session
 * through up to eight operations. A read is compared with what the model finds in the raw bytes on
 * disk. A write is judged by the bytes before and after it: either it is refused and changes
 * nothing, or it alters only the lines it may, reads back correctly and leaves the other names
 * drawn so far with their values.
 */
#include "base/apperror.h"
#include "fuzzcheck.h"
#include "settings/configfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <optional>

namespace {

// Counted in UTF-8 bytes, not characters.
constexpr qsizetype kMaxValueBytes = 2047;

struct Name
{
    QString section;
    QString key;
};

// The case variants name the same section or key. The names with a leading blank, the empty ones,
// "a=b" and "[x" can't be stored, so writes to them have to be refused.
const char *const kSections[] = {"Config", "config", "CONFIG", "Other", " Config", ""};
const char *const kKeys[] = {"Words",
                             "Color",
                             "Background-Color",
                             "Background-Image",
                             "Width",
                             "FileList",
                             "Path",
                             "File",
                             "Page",
                             "page",
                             "WIDTH",
                             "k",
                             "a=b",
                             "[x",
                             " Page",
                             ""};

bool sameName(const QByteArray &bytes, const QString &name)
{
    return QString::fromUtf8(bytes).compare(name, Qt::CaseInsensitive) == 0;
}

bool sameName(const Name &a, const Name &b)
{
    return a.section.compare(b.section, Qt::CaseInsensitive) == 0 &&
           a.key.compare(b.key, Qt::CaseInsensitive) == 0;
}

// The lines of a text, each with its line end: CR LF, a lone CR or a lone LF.
QList<QByteArray> rawLines(const QByteArray &content)
{
    // Joining the lines gives the content back byte for byte, which the before and after
    // comparison relies on. "a\r\nb\rc" gives "a\r\n", "b\r" and "c"; the last line may have no
    // end, and empty content has no lines.
    QList<QByteArray> lines;
    for (qsizetype pos = 0; pos < content.size();) {
        qsizetype next = pos;
        while (next < content.size() && content[next] != '\n' && content[next] != '\r')
            ++next;
        if (next < content.size())
            next += content.mid(next, 2) == "\r\n" ? 2 : 1;
        lines.append(content.mid(pos, next - pos));
        pos = next;
    }
    return lines;
}

QByteArray lineEnd(const QByteArray &line)
{
    if (line.endsWith("\r\n"))
        return "\r\n";
    if (line.endsWith('\n') || line.endsWith('\r'))
        return line.right(1);
    return {};
}

QByteArray withoutLineEnd(const QByteArray &line)
{
    return line.left(line.size() - lineEnd(line).size());
}

// The reading rules, line by line: the first section of that name, in it the first line whose
// text before "=" is the key; blanks around names and value and one pair of quotes go.
std::optional<QByteArray> modelValue(const QByteArray &content, const Name &name)
{
    QList<QByteArray> lines = rawLines(content);
    // A UTF-8 byte-order mark would otherwise hide a section header on the first line, since the
    // line would not start with "[".
    if (!lines.isEmpty() && lines.first().startsWith("\xEF\xBB\xBF"))
        lines.first().remove(0, 3);
    bool inSection = false;
    for (const QByteArray &raw : lines) {
        const QByteArray line = withoutLineEnd(raw).trimmed();
        // The last "]" closes the header, so "[a]b]" names the section "a]b" and text after the
        // bracket is ignored. A line such as "[x=1" has no "]" and is treated as a key line.
        const qsizetype close = line.lastIndexOf(']');
        if (line.startsWith('[') && close > 0) {
            // Any header ends the section, even one that repeats its name, so a later section of
            // the same name is never searched.
            if (inSection)
                return std::nullopt;
            inSection = sameName(line.mid(1, close - 1).trimmed(), name.section);
            continue;
        }
        // Splitting at the first "=" lets a value contain more of them: "k=a=b" gives "a=b" for k.
        const qsizetype equals = line.indexOf('=');
        if (inSection && equals >= 0 && sameName(line.left(equals).trimmed(), name.key)) {
            QByteArray value = line.mid(equals + 1).trimmed();
            // The size test keeps a lone quote as it is. Blanks inside the quotes are not trimmed
            // again, so a value can keep its outer blanks this way.
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return std::nullopt;
}

bool isContinuation(char byte)
{
    // UTF-8 continuation bytes have the form 10xxxxxx.
    return (uchar(byte) & 0xC0) == 0x80;
}

// A long value is cut at 2047 bytes, or before the character the cut would split.
QString modelCut(const QByteArray &value)
{
    qsizetype size = qMin(value.size(), kMaxValueBytes);
    // value[size] is the first byte that would be dropped, and it exists only because the value is
    // longer than the limit. If it starts a character, the cut is already clean; otherwise the
    // search goes back up to three bytes to the character's start. With three-byte characters,
    // byte 2047 is a continuation and byte 2046 a start, so 2046 bytes or 682 characters remain.
    // Four continuation bytes in a row leave the cut at 2047.
    if (value.size() > kMaxValueBytes) {
        for (qsizetype start = size; start >= size - 3; --start) {
            if (!isContinuation(value[start])) {
                size = start;
                break;
            }
        }
    }
    return QString::fromUtf8(value.left(size));
}

bool plainName(const QByteArray &name)
{
    return !name.isEmpty() && name.trimmed() == name && !name.contains('\n') &&
           !name.contains('\r');
}

// What a line can hold and give back: names without outer blanks, a key that is no section
// and has no "=", no line breaks anywhere.
bool modelStorable(const Name &name, const QString &value)
{
    // These conditions mirror the reader: a key with "=" would be split too early, and one
    // starting with "[" could be taken for a header. A "]" in the section name is fine, because
    // the reader looks for the last one.
    const QByteArray key = name.key.toUtf8();
    return plainName(name.section.toUtf8()) && plainName(key) && !key.contains('=') &&
           !key.startsWith('[') && !value.contains(QLatin1Char('\n')) &&
           !value.contains(QLatin1Char('\r'));
}

// A write changes the file in one place: the key's line replaced (keeping its line end), or
// the key's line added, with its section when there was none, and a line end given to an
// open last line. Every other line stays as it was, byte for byte and in order.
std::optional<QString> lostLines(const QByteArray &before, const QByteArray &after,
                                 const Name &name)
{
    // Strips the lines both versions share at the start and at the end; what remains in the middle
    // is the change. The result is empty when the change is allowed, else it describes what went
    // wrong.
    const QList<QByteArray> old = rawLines(before);
    const QList<QByteArray> now = rawLines(after);
    qsizetype prefix = 0;
    while (prefix < old.size() && prefix < now.size() && old[prefix] == now[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // Counting only lines outside the prefix keeps the two runs from overlapping when lines
    // repeat. Going from two equal lines to three leaves one added line and none removed.
    while (suffix < old.size() - prefix && suffix < now.size() - prefix &&
           old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix])
        ++suffix;
    QList<QByteArray> removed = old.mid(prefix, old.size() - prefix - suffix);
    QList<QByteArray> added = now.mid(prefix, now.size() - prefix - suffix);
    if (removed.size() > 1)
        return QStringLiteral("%1 lines changed").arg(removed.size());
    const QByteArray entry = name.key.toUtf8() + '=';
    const QByteArray header = '[' + name.section.toUtf8() + ']';
    if (removed.size() == 1) {
        const QByteArray &line = removed.first();
        const bool openLastLine = lineEnd(line).isEmpty() && prefix + 1 == old.size();
        // The open last line may gain a line end of one or two bytes when something is appended.
        // Writing k=1 to a file holding just "[Config]" removes "[Config]" and adds "[Config]\r\n"
        // and "k=1"; the first is dropped here and the second is checked below as an added line.
        if (openLastLine && !added.isEmpty() && added.first().startsWith(line) &&
            !lineEnd(added.first()).isEmpty() && added.first().size() - line.size() <= 2) {
            added.removeFirst();
        } else {
            const QByteArray text = withoutLineEnd(line).trimmed();
            const qsizetype equals = text.indexOf('=');
            // The old key may differ in case from the one written, but the new line has to start
            // with the key exactly as the caller spelled it.
            if (equals < 0 || !sameName(text.left(equals).trimmed(), name.key))
                return QStringLiteral("line %1 lost").arg(shown(line));
            if (added.size() != 1 || lineEnd(added.first()) != lineEnd(line) ||
                !added.first().startsWith(entry))
                return QStringLiteral("line %1 not replaced in place").arg(shown(line));
            return std::nullopt;
        }
    }
    if (added.size() > 2)
        return QStringLiteral("%1 lines added").arg(added.size());
    // A new header is accepted only as the first of two lines, so a section is not added without
    // its entry; an entry has to be the last line added.
    for (const QByteArray &line : added) {
        const QByteArray text = withoutLineEnd(line);
        if (!(text == header && added.size() == 2 && line == added.first()) &&
            !(text.startsWith(entry) && line == added.last()))
            return QStringLiteral("unexpected line %1").arg(shown(line));
    }
    return std::nullopt;
}

// Draws names and values from the fuzz input and checks each operation on the file at m_path. It
// holds the input by reference, so the provider has to outlive it.
class Session final
{
public:
    Session(FuzzedDataProvider &input, const QString &path) : m_input(input), m_path(path) {}

    Name name()
    {
        Name result;
        result.section = pick(kSections);
        result.key = pick(kKeys);
        // Each name drawn is remembered, so that later writes can be checked for side effects on
        // it.
        m_probes.append(result);
        return result;
    }

    QString value()
    {
        switch (m_input.ConsumeIntegralInRange(0, 3)) {
        case 0: {
            // Around the cut, made of characters of one, two, three and four bytes.
            static const char *const units[] = {"a", "\xC3\xA9", "\xE4\xBD\xA0",
                                                "\xF0\x9F\x98\x80"};
            const QByteArray unit = units[m_input.ConsumeIntegralInRange(0, 3)];
            const int extra = m_input.ConsumeIntegralInRange(0, 12);
            // Gives 2040 to 2053 bytes, on both sides of the 2047-byte limit. With extra at 8 and
            // the three-byte unit, 2049 / 3 gives 683 characters, one more than fits.
            return QString::fromUtf8(unit.repeated((kMaxValueBytes - 6 + extra) / unit.size()));
        }
        case 1:
            // Outer quotes and blanks are what the reader strips, so such values test that a write
            // preserves them.
            return QLatin1Char(m_input.ConsumeBool() ? '"' : ' ') + text() +
                   QLatin1Char(m_input.ConsumeBool() ? '"' : '\t');
        default:
            return text();
        }
    }

    QString text() { return QString::fromUtf8(m_input.ConsumeRandomLengthString(48)); }

    void read(const Name &name)
    {
        const QString fallback = QStringLiteral("<default>");
        const QByteArray content = fileContent();
        // A key with an empty value counts as stored and has to read as empty text, not as the
        // fallback.
        const std::optional<QByteArray> stored =
            m_isDirectory ? std::nullopt : modelValue(content, name);
        const QString expected = stored ? modelCut(*stored) : fallback;
        // Reading goes through a new ConfigFile, not the object that made the writes.
        const QString got = ConfigFile(m_path).ReadValue(name.section, name.key, fallback);
        if (got != expected) {
            fuzzFailure(QStringLiteral("[%1] %2 read %3, the rules say %4 in %5")
                            .arg(shown(name.section), shown(name.key), shown(got), shown(expected),
                                 shown(content)));
        }
    }

    void write(ConfigFile &config, const Name &name, const QString &value)
    {
        const QByteArray before = fileContent();
        // fileContent() is empty for a missing file as well as an empty one, so existence is
        // recorded separately to notice a refused write that creates the file.
        const bool existed = QFile::exists(m_path);
        const bool storable = modelStorable(name, value) && !m_isDirectory;
        try {
            config.WriteValue(name.section, name.key, value);
            if (!storable)
                fuzzFailure(QStringLiteral("%1 stored").arg(describe(name, value)));
        } catch (const AppError &error) {
            if (storable)
                fuzzFailure(QStringLiteral("%1 refused").arg(describe(name, value)));
            if (error.message() != QStringLiteral("Unable to write to ") + m_path)
                fuzzFailure(QStringLiteral("%1 failed with %2")
                                .arg(describe(name, value), error.message()));
            if (fileContent() != before || QFile::exists(m_path) != existed)
                fuzzFailure(
                    QStringLiteral("%1 failed and changed the file").arg(describe(name, value)));
            return;
        }
        const QByteArray after = fileContent();
        if (const auto lost = lostLines(before, after, name)) {
            fuzzFailure(QStringLiteral("%1: %2 in %3 -> %4")
                            .arg(describe(name, value), *lost, shown(before), shown(after)));
        }
        const QString back = ConfigFile(m_path).ReadValue(name.section, name.key, QString());
        // Writing a long value is no error, but only its cut form is expected back.
        if (back != modelCut(value.toUtf8()))
            fuzzFailure(
                QStringLiteral("%1 read back as %2").arg(describe(name, value), shown(back)));
        checkWholeCharacters(value, back);
        for (const Name &probe : std::as_const(m_probes)) {
            // The name just written is left out, in any case variant, since its value is meant to
            // change. Comparing optionals also notices a key that appears with an empty value.
            if (!sameName(probe, name) && modelValue(before, probe) != modelValue(after, probe)) {
                fuzzFailure(
                    QStringLiteral("%1 changed [%2] %3")
                        .arg(describe(name, value), shown(probe.section), shown(probe.key)));
            }
        }
    }

    void setDirectory(bool isDirectory) { m_isDirectory = isDirectory; }

private:
    template <size_t N> QString pick(const char *const (&names)[N])
    {
        // The range includes N itself, one past the last name, and that choice stands for a random
        // text.
        const size_t choice = m_input.ConsumeIntegralInRange<size_t>(0, N);
        return choice < N ? QString::fromUtf8(names[choice]) : text();
    }

    QByteArray fileContent() const
    {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString describe(const Name &name, const QString &value) const
    {
        return QStringLiteral("[%1] %2=%3")
            .arg(shown(name.section), shown(name.key), shown(value.left(60)));
    }

    // A cut value is the longest run of whole characters that fits.
    static void checkWholeCharacters(const QString &value, const QString &back)
    {
        const qsizetype kept = back.toUtf8().size();
        bool whole = value.startsWith(back) && kept <= kMaxValueBytes;
        // A shorter result is right only if the next character would not have fitted: after 682
        // three-byte characters, 2046 + 3 exceeds 2047. A surrogate pair counts as one character,
        // and a low surrogate coming next means that the cut split a pair.
        if (whole && back.size() < value.size()) {
            const QChar next = value.at(back.size());
            const qsizetype units = next.isHighSurrogate() ? 2 : 1;
            whole = !next.isLowSurrogate() &&
                    kept + value.mid(back.size(), units).toUtf8().size() > kMaxValueBytes;
        }
        if (!whole)
            fuzzFailure(QStringLiteral("%1 bytes cut to %2").arg(value.toUtf8().size()).arg(kept));
    }

    FuzzedDataProvider &m_input;
    const QString m_path;
    QList<Name> m_probes;
    bool m_isDirectory = false;
};

QTemporaryDir &workDir()
{
    // One directory serves the whole process, so each run has to clear what the last one left in
    // it.
    static QTemporaryDir dir;
    return dir;
}

} // namespace

// The file's first content, then a run of reads and writes, some through one object; after
// each write the file is compared with the one before it and every name seen is read again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const QString path = workDir().filePath(QStringLiteral("Config.ini"));
    // The last run may have left a file or a directory under this name, and each call removes only
    // its own kind.
    QFile::remove(path);
    QDir(path).removeRecursively();
    const int start = input.ConsumeIntegralInRange(0, 15);
    // Drawn even when start is 0 or 1 and the content goes unused. 0 makes a directory at the
    // path, 1 leaves it missing, and 2 to 15 write the file.
    const QByteArray content = QByteArray::fromStdString(input.ConsumeRandomLengthString());
    if (start == 0) {
        QDir().mkpath(path);
    } else if (start > 1) {
        // The file object goes out of scope before the session starts, which flushes the content
        // to disk.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            fuzzFailure(QStringLiteral("cannot write the first content"));
    }

    Session session(input, path);
    session.setDirectory(start == 0);
    // Once the input is used up, further draws would just return their minimum, so the run stops.
    for (int operation = 0; operation < 8 && input.remaining_bytes() > 0; ++operation) {
        switch (input.ConsumeIntegralInRange(0, 2)) {
        case 0:
            session.read(session.name());
            break;
        case 1: {
            ConfigFile config(path);
            const Name name = session.name();
            session.write(config, name, session.value());
            break;
        }
        default: {
            // Two writes through one object, as the page display makes them.
            ConfigFile config(path);
            const Name first = session.name();
            session.write(config, first, session.value());
            const Name second = session.name();
            session.write(config, second, session.value());
            // Checks that the first entry survived the second write; if both names are the same,
            // the model expects the second value.
            session.read(first);
            break;
        }
        }
    }
    return 0;
}
