#include "pages/pageengine.h"

#include "base/apperror.h"
#include "pages/pagereading.h"
#include "pages/textdecoder.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 kNever = std::numeric_limits<qint64>::max();
constexpr qsizetype kUtf8Window = 64 * 1024;
// A block and the longest character that may start in its last byte.
constexpr qsizetype kStepBytes = kBlockBytes + 3;
// How far from its edge a part looks for the point where it starts.
constexpr qsizetype kSyncSearchBytes = 64 * 1024;
// A part notes a point this often, so that the page is found again without a second pass.
constexpr qint64 kCheckpointBytes = 1024 * 1024;

QString fullPath(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

[[noreturn]] void refuseToOpen(const QString &path, const QString &reason)
{
    throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(fullPath(path), reason));
}

[[noreturn]] void failToRead(const QString &path, int error)
{
    throw AppError(
        QStringLiteral("Cannot read file \"%1\". %2").arg(fullPath(path), qt_error_string(error)));
}

// Opened without waiting: a named pipe with no writer then reads as an empty text instead of
// holding up the reader until some other program opens it. A regular file is read at
// positions, so that its parts are read side by side; anything else as a stream that never
// waits for more.
class OpenFile final
{
public:
    explicit OpenFile(const QString &path) : m_path(path)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0)
            refuseToOpen(path, qt_error_string(errno));
        struct stat status = {};
        if (::fstat(m_fd, &status) != 0 || S_ISDIR(status.st_mode)) {
            const int error = S_ISDIR(status.st_mode) ? EISDIR : errno;
            ::close(m_fd);
            refuseToOpen(path, qt_error_string(error));
        }
        m_stream = !S_ISREG(status.st_mode);
        m_size = m_stream ? 0 : qint64(status.st_size);
    }
    ~OpenFile() { ::close(m_fd); }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;

    bool stream() const { return m_stream; }
    qint64 size() const { return m_size; }

    // Bytes at offset (a stream: the next ones); 0 at the end or, for a stream, when nothing
    // is there yet.
    qint64 read(char *into, qint64 count, qint64 offset) const
    {
        for (;;) {
            const ssize_t got = m_stream ? ::read(m_fd, into, size_t(count))
                                         : ::pread(m_fd, into, size_t(count), offset);
            if (got >= 0)
                return got;
            if (errno == EINTR)
                continue;
            if (m_stream && (errno == EAGAIN || errno == EWOULDBLOCK))
                return 0;
            failToRead(m_path, errno);
        }
    }

private:
    const QString m_path;
    int m_fd = -1;
    bool m_stream = false;
    qint64 m_size = 0;
};

// One reused buffer over the bytes [from, to) of the file: the bytes not yet taken, topped up
// chunk by chunk. Only the last part's bytes end the text; the others end where the next begins,
// before a byte below 0x30, for which a blank stands after them so that a character cut there
// reads as it does in the whole text.
class ChunkReader final
{
public:
    ChunkReader(const OpenFile &file, qint64 from, qint64 to, qsizetype chunkBytes)
        : m_file(file), m_offset(from), m_to(to), m_endsText(file.stream() || to == kNever),
          m_chunkBytes(qMax<qsizetype>(chunkBytes, 1)),
          m_buffer(m_chunkBytes + kUtf8Window + 2 * kStepBytes + 1, Qt::Uninitialized)
    {
    }

    const uchar *data() const
    {
        return reinterpret_cast<const uchar *>(m_buffer.constData()) + m_begin;
    }
    qsizetype size() const { return m_end - m_begin; }
    // The file offset of data().
    qint64 position() const { return m_offset - size(); }
    // Nothing is left to read: data() holds the rest of the bytes.
    bool atEnd() const { return m_atEnd; }
    // data() holds the rest of the text.
    bool endsText() const { return m_atEnd && m_endsText; }
    // data() holds the rest of a part that another one follows.
    bool endsPart() const { return m_atEnd && !m_endsText; }
    void take(qsizetype count) { m_begin += count; }

    // Reads until `count` bytes are at hand or the bytes end.
    void fill(qsizetype count)
    {
        Q_ASSERT(count <= m_buffer.size());
        if (size() >= count || m_atEnd)
            return;
        char *buffer = m_buffer.data();
        std::memmove(buffer, buffer + m_begin, size_t(size()));
        m_end -= m_begin;
        m_begin = 0;
        while (m_end < count && !m_atEnd) {
            const qint64 wanted =
                qMin<qint64>(qMin(m_chunkBytes, m_buffer.size() - 1 - m_end), m_to - m_offset);
            const qint64 read = wanted > 0 ? m_file.read(buffer + m_end, wanted, m_offset) : 0;
            m_atEnd = read == 0;
            m_offset += read;
            m_end += read;
        }
        if (endsPart())
            buffer[m_end] = ' ';
    }

private:
    const OpenFile &m_file;
    qint64 m_offset;
    const qint64 m_to;
    const bool m_endsText;
    const qsizetype m_chunkBytes;
    QByteArray m_buffer;
    qsizetype m_begin = 0;
    qsizetype m_end = 0;
    bool m_atEnd = false;
};

// Until the first byte of 0x80 or above, both code pages read alike; there the window of
// bytes from it settles which one the text is in. Looks from reader.data() on.
TextEncoding decideAt(ChunkReader &reader)
{
    const uchar *s = reader.data();
    qsizetype first = 0;
    while (first < reader.size() && s[first] != 0 && s[first] < 0x80)
        ++first;
    if (first == reader.size() || s[first] == 0)
        return TextEncoding::Gbk;
    reader.fill(first + kUtf8Window);
    const qsizetype window = qMin(kUtf8Window, reader.size() - first);
    return isUtf8Window(reader.data() + first, window, window == kUtf8Window) ? TextEncoding::Utf8
                                                                              : TextEncoding::Gbk;
}

// The decision alone, the ASCII before it passed over by whole blocks.
TextEncoding decideEncoding(const OpenFile &file, const PassOptions &options)
{
    ChunkReader reader(file, 0, kNever, options.chunkBytes);
    ScanState state;
    for (;;) {
        reader.fill(kStepBytes);
        const BlockRun run =
            options.counter(TextEncoding::Undecided, reader.data(), reader.size(), state, kNever);
        reader.take(run.consumed);
        if (run.stop != BlockRun::Stop::Short || reader.atEnd())
            return decideAt(reader);
    }
}

// A point of the file between two characters, and what the text before it counts.
struct Checkpoint
{
    qint64 offset;
    ScanState state;
};

// One pass over bytes of the file: counts them and keeps the bytes of the units [start, end)
// with the point they start from, so that only they are decoded.
class TextPass final
{
public:
    TextPass(qint64 start, qint64 end, BlockCounter counter, TextEncoding encoding,
             ScanState state = {})
        : m_start(start), m_end(end), m_counter(counter), m_encoding(encoding), m_state(state)
    {
    }

    // Stops once the page is whole, the rest of the text left uncounted.
    void stopAtPageEnd() { m_stopAtPageEnd = true; }
    // Notes points on the way into `into`.
    void keepCheckpoints(QList<Checkpoint> *into) { m_checkpoints = into; }
    // Gives up as soon as `abandoned` says the text ended before these bytes.
    void giveUpWhen(std::function<bool()> abandoned) { m_abandoned = std::move(abandoned); }

    void run(ChunkReader &reader)
    {
        for (;;) {
            if ((m_stopAtPageEnd && m_phase == Phase::Done) || (m_abandoned && m_abandoned()))
                return;
            reader.fill(kStepBytes);
            checkpoint(reader);
            const BlockRun run =
                m_counter(m_encoding, reader.data(), reader.size(), m_state, threshold());
            took(reader.data(), run.lastBlock, run.consumed, run.beforeLast);
            reader.take(run.consumed);
            if (run.stop == BlockRun::Stop::Threshold ||
                (run.stop == BlockRun::Stop::Short && !reader.atEnd()))
                continue;
            if (m_encoding == TextEncoding::Undecided) {
                m_encoding = decideAt(reader);
                continue;
            }
            reader.fill(kStepBytes);
            const ScanState before = m_state;
            const bool partEnd = reader.endsPart();
            const DecodeStop stop = decodeBytes(
                m_encoding, reader.data(), reader.size() + (partEnd ? 1 : 0), reader.endsText(),
                m_state, partEnd ? reader.size() : kBlockBytes, kNever, [](qint64, char16_t) {});
            const bool captured = took(reader.data(), 0, stop.consumed, before);
            reader.take(stop.consumed);
            if (stop.ended) {
                m_pageReachesEnd = captured;
                m_ended = true;
                return;
            }
            if (partEnd)
                return;
        }
    }

    const ScanState &state() const { return m_state; }
    // The text ended in these bytes, at a NUL or at the end of the file.
    bool ended() const { return m_ended; }

    // The kept bytes end between two characters; where the text goes on, the last of them may
    // be a byte that stood alone only for what followed it, which a blank after it keeps so.
    QString takePageText()
    {
        if (m_phase == Phase::Before)
            return {};
        const qint64 start = m_start;
        const qint64 end = m_end;
        QString text(qsizetype(qMin(end - start, 2 * qint64(m_pageBytes.size()) + 2)),
                     Qt::Uninitialized);
        char16_t *out = reinterpret_cast<char16_t *>(text.data());
        qsizetype written = 0;
        ScanState state = m_pageState;
        const qsizetype size = m_pageBytes.size();
        if (!m_pageReachesEnd)
            m_pageBytes.append(' ');
        decodeBytes(m_encoding, reinterpret_cast<const uchar *>(m_pageBytes.constData()),
                    m_pageBytes.size(), m_pageReachesEnd, state, size, end,
                    [&](qint64 at, char16_t unit) {
                        if (at >= start && at < end)
                            out[written++] = unit;
                    });
        text.truncate(written);
        return text;
    }

private:
    enum class Phase : quint8
    {
        Before,
        Capturing,
        Done
    };

    qint64 threshold() const
    {
        switch (m_phase) {
        case Phase::Before:
            return m_start;
        case Phase::Capturing:
            return m_end - 1;
        case Phase::Done:
            break;
        }
        return kNever;
    }

    void checkpoint(const ChunkReader &reader)
    {
        if (m_checkpoints == nullptr || reader.position() < m_nextCheckpoint)
            return;
        m_checkpoints->append({reader.position(), m_state});
        m_nextCheckpoint = reader.position() + kCheckpointBytes;
    }

    // The bytes s[0, end) have just been counted, the last step starting at lastBlock from
    // the point beforeLast. Returns whether they belong to the page.
    bool took(const uchar *s, qsizetype lastBlock, qsizetype end, const ScanState &beforeLast)
    {
        bool captured = false;
        if (m_phase == Phase::Capturing) {
            m_pageBytes.append(reinterpret_cast<const char *>(s), end);
            captured = true;
        } else if (m_phase == Phase::Before && m_state.units > m_start) {
            m_phase = Phase::Capturing;
            m_pageState = beforeLast;
            m_pageBytes.append(reinterpret_cast<const char *>(s + lastBlock), end - lastBlock);
            captured = true;
        }
        if (m_phase == Phase::Capturing && m_state.units >= m_end)
            m_phase = Phase::Done;
        return captured;
    }

    const qint64 m_start;
    const qint64 m_end;
    const BlockCounter m_counter;
    TextEncoding m_encoding;
    ScanState m_state;
    Phase m_phase = Phase::Before;
    QByteArray m_pageBytes;
    ScanState m_pageState;
    bool m_pageReachesEnd = false;
    bool m_ended = false;
    bool m_stopAtPageEnd = false;
    QList<Checkpoint> *m_checkpoints = nullptr;
    qint64 m_nextCheckpoint = 0;
    std::function<bool()> m_abandoned;
};

struct Counted
{
    qint64 length;
    QString text;
};

// A byte below 0x30 is a character of its own in both code pages (no pair, four-byte sequence
// or UTF-8 sequence holds one), so a part may start there, its line-end state read off the
// byte before. The first such point at or after edge; none when it lies far.
std::optional<Checkpoint> partStart(const OpenFile &file, qint64 edge)
{
    QByteArray bytes(kSyncSearchBytes + 1, Qt::Uninitialized);
    const qint64 got = file.read(bytes.data(), bytes.size(), edge - 1);
    for (qsizetype index = 1; index < got; ++index) {
        if (uchar(bytes[index]) >= 0x30)
            continue;
        const char before = bytes[index - 1];
        // Some text lies before the part, which matters only for the CR LF that the text's
        // end adds when its last line has none.
        ScanState state{1, before == '\r'   ? LineTail::Cr
                           : before == '\n' ? LineTail::Lf
                                            : LineTail::Other};
        return Checkpoint{edge - 1 + index, state};
    }
    return std::nullopt;
}

QList<Checkpoint> partStarts(const OpenFile &file, const PassOptions &options)
{
    QList<qint64> edges = options.partEdges;
    if (edges.isEmpty()) {
        const int cores = options.threads > 0 ? options.threads
                                              : int(qMax(1U, std::thread::hardware_concurrency()));
        const qint64 parts = qBound<qint64>(1, file.size() / kMinPartBytes, qint64(cores));
        for (qint64 part = 1; part < parts; ++part)
            edges.append(file.size() / parts * part);
    }
    std::sort(edges.begin(), edges.end());
    QList<Checkpoint> starts = {{0, {}}};
    for (const qint64 edge : edges) {
        if (edge <= starts.back().offset)
            continue;
        if (const std::optional<Checkpoint> start = partStart(file, edge))
            starts.append(*start);
    }
    return starts;
}

// The whole file in one pass, which counts the text and keeps the page on the way.
Counted countInOnePass(const OpenFile &file, qint64 start, qint64 end, const PassOptions &options)
{
    ChunkReader reader(file, 0, file.stream() ? options.streamBytes : kNever, options.chunkBytes);
    TextPass pass(start, end, options.counter, TextEncoding::Undecided);
    pass.run(reader);
    return {pass.state().units, pass.takePageText()};
}

struct PartCount
{
    ScanState end;
    bool ended = false;
    QList<Checkpoint> checkpoints;
    std::exception_ptr error;
};

// Each part counted on a thread of its own from its start, then joined in order up to the
// part where the text ends; the page is then read from the last point noted before it.
Counted countInParts(const OpenFile &file, const QList<Checkpoint> &starts, qint64 start,
                     qint64 end, const PassOptions &options)
{
    const TextEncoding encoding = decideEncoding(file, options);
    const qsizetype parts = starts.size();
    // One slot a thread, each written by its own thread alone.
    std::vector<PartCount> counts(static_cast<size_t>(parts));
    std::atomic<qsizetype> firstEnded = parts;
    const auto countPart = [&](qsizetype part) {
        PartCount &count = counts[size_t(part)];
        try {
            const qint64 to = part + 1 < parts ? starts[part + 1].offset : kNever;
            ChunkReader reader(file, starts[part].offset, to, options.chunkBytes);
            TextPass pass(kNever, kNever, options.counter, encoding, starts[part].state);
            pass.keepCheckpoints(&count.checkpoints);
            pass.giveUpWhen([&] { return firstEnded.load(std::memory_order_relaxed) < part; });
            pass.run(reader);
            count.end = pass.state();
            count.ended = pass.ended();
            if (pass.ended()) {
                qsizetype known = firstEnded.load();
                while (part < known && !firstEnded.compare_exchange_weak(known, part)) {
                }
            }
        } catch (...) {
            count.error = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> threads;
        threads.reserve(size_t(parts - 1));
        for (qsizetype part = 1; part < parts; ++part)
            threads.emplace_back(countPart, part);
        countPart(0);
    }

    qint64 length = 0;
    Checkpoint from = starts.front();
    for (qsizetype part = 0; part < parts; ++part) {
        const PartCount &count = counts[size_t(part)];
        if (count.error)
            std::rethrow_exception(count.error);
        const qint64 shift = length - starts[part].state.units;
        for (Checkpoint point : count.checkpoints) {
            point.state.units += shift;
            if (point.state.units <= start)
                from = point;
        }
        length = count.end.units + shift;
        if (count.ended)
            break;
    }
    if (start >= length)
        return {length, {}};
    ChunkReader reader(file, from.offset, kNever, options.chunkBytes);
    TextPass pass(start, end, options.counter, encoding, from.state);
    pass.stopAtPageEnd();
    pass.run(reader);
    return {length, pass.takePageText()};
}

} // namespace

bool namesExistingFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

TextPage loadPage(const QString &path, qint32 page, qint32 wordsPerPage)
{
    return loadPage(path, page, wordsPerPage, PassOptions());
}

TextPage loadPage(const QString &path, qint32 page, qint32 wordsPerPage, qsizetype chunkBytes,
                  BlockCounter counter)
{
    return loadPage(path, page, wordsPerPage,
                    PassOptions{.chunkBytes = chunkBytes,
                                .counter = counter,
                                .threads = 1,
                                .partEdges = {},
                                .streamBytes = kStreamBytes});
}

TextPage loadPage(const QString &path, qint32 page, qint32 wordsPerPage, const PassOptions &options)
{
    const qint64 words = wordsPerPage < 1 ? kFallbackWordsPerPage : wordsPerPage;
    const qint64 start = page <= 1 ? 0 : (qint64(page) - 1) * words;
    const qint64 end = start + words;
    const OpenFile file(path);
    const QList<Checkpoint> starts =
        file.stream() ? QList<Checkpoint>{{0, {}}} : partStarts(file, options);
    const Counted counted = starts.size() == 1 ? countInOnePass(file, start, end, options)
                                               : countInParts(file, starts, start, end, options);
    return {counted.length,
            qint32(qMin<qint64>(counted.length / words + 1, std::numeric_limits<qint32>::max())),
            counted.text};
}
