#include "pages/pageengine.h"

#include "base/apperror.h"
#include "base/nativepath.h"
#include "pages/pagereading.h"
#include "pages/textdecoder.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kNever = std::numeric_limits<qint64>::max();
constexpr qsizetype kUtf8Window = 64 * 1024;
// A block and the longest character that may start in its last byte.
constexpr qsizetype kStepBytes = kBlockBytes + 3;

QString fullPath(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

// One reused buffer over the file: the bytes not yet taken, topped up chunk by chunk.
class ChunkReader final
{
public:
    ChunkReader(QFile &file, const QString &path, qsizetype chunkBytes)
        : m_file(file), m_path(path), m_chunkBytes(qMax<qsizetype>(chunkBytes, 1)),
          m_buffer(m_chunkBytes + kUtf8Window + 2 * kStepBytes, Qt::Uninitialized)
    {
    }

    const uchar *data() const
    {
        return reinterpret_cast<const uchar *>(m_buffer.constData()) + m_begin;
    }
    qsizetype size() const { return m_end - m_begin; }
    // Nothing is left to read: data() holds the rest of the file.
    bool atEnd() const { return m_atEnd; }
    void take(qsizetype count) { m_begin += count; }

    // Reads until `count` bytes are at hand or the file ends.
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
            const qint64 read =
                m_file.read(buffer + m_end, qMin(m_chunkBytes, m_buffer.size() - m_end));
            if (read < 0) {
                throw AppError(QStringLiteral("Cannot read file \"%1\". %2")
                                   .arg(fullPath(m_path), m_file.errorString()));
            }
            m_atEnd = read == 0;
            m_end += read;
        }
    }

private:
    QFile &m_file;
    const QString m_path;
    const qsizetype m_chunkBytes;
    QByteArray m_buffer;
    qsizetype m_begin = 0;
    qsizetype m_end = 0;
    bool m_atEnd = false;
};

// One pass over the file: counts the whole text and keeps the bytes of the units
// [start, end) with the point they start from, so that only they are decoded.
class TextPass final
{
public:
    TextPass(qint64 start, qint64 end, BlockCounter counter)
        : m_start(start), m_end(end), m_counter(counter)
    {
    }

    void run(ChunkReader &reader)
    {
        for (;;) {
            reader.fill(kStepBytes);
            const BlockRun run =
                m_counter(m_encoding, reader.data(), reader.size(), m_state, threshold());
            took(reader.data(), run.lastBlock, run.consumed, run.beforeLast);
            reader.take(run.consumed);
            if (run.stop == BlockRun::Stop::Threshold ||
                (run.stop == BlockRun::Stop::Short && !reader.atEnd()))
                continue;
            if (m_encoding == TextEncoding::Undecided) {
                decide(reader);
                continue;
            }
            reader.fill(kStepBytes);
            const ScanState before = m_state;
            const DecodeStop stop =
                decodeBytes(m_encoding, reader.data(), reader.size(), reader.atEnd(), m_state,
                            kBlockBytes, kNever, [](qint64, char16_t) {});
            const bool captured = took(reader.data(), 0, stop.consumed, before);
            reader.take(stop.consumed);
            if (stop.ended) {
                m_pageReachesEnd = captured;
                return;
            }
        }
    }

    qint64 length() const { return m_state.units; }

    QString pageText() const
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
        decodeBytes(m_encoding, reinterpret_cast<const uchar *>(m_pageBytes.constData()),
                    m_pageBytes.size(), m_pageReachesEnd, state, kNever, end,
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

    // Until the first byte of 0x80 or above, both code pages read alike; there the window of
    // bytes from it settles which one the text is in.
    void decide(ChunkReader &reader)
    {
        const uchar *s = reader.data();
        qsizetype first = 0;
        while (first < reader.size() && s[first] != 0 && s[first] < 0x80)
            ++first;
        m_encoding = TextEncoding::Gbk;
        if (first == reader.size() || s[first] == 0)
            return;
        reader.fill(first + kUtf8Window);
        const qsizetype window = qMin(kUtf8Window, reader.size() - first);
        if (isUtf8Window(reader.data() + first, window, window == kUtf8Window))
            m_encoding = TextEncoding::Utf8;
    }

    const qint64 m_start;
    const qint64 m_end;
    const BlockCounter m_counter;
    TextEncoding m_encoding = TextEncoding::Undecided;
    ScanState m_state;
    Phase m_phase = Phase::Before;
    QByteArray m_pageBytes;
    ScanState m_pageState;
    bool m_pageReachesEnd = false;
};

// Opened without waiting: a named pipe with no writer then reads as an empty text instead of
// holding up the reader until some other program opens it.
void openForReading(QFile &file, const QString &path)
{
    const auto refuse = [&](const QString &reason) {
        throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(fullPath(path), reason));
    };
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        refuse(qt_error_string(errno));
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        const int error = S_ISDIR(status.st_mode) ? EISDIR : errno;
        ::close(fd);
        refuse(qt_error_string(error));
    }
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        refuse(file.errorString());
    }
}

} // namespace

bool namesExistingFile(const QString &path)
{
    return isExistingFile(path);
}

TextPage loadPage(const QString &path, qint32 page, qint32 wordsPerPage)
{
    return loadPage(path, page, wordsPerPage, kReadChunkBytes, countBlocks);
}

TextPage loadPage(const QString &path, qint32 page, qint32 wordsPerPage, qsizetype chunkBytes,
                  BlockCounter counter)
{
    qint64 start = page <= 1 ? 0 : kNever;
    qint64 end = kNever;
    if (wordsPerPage >= 1) {
        start = page <= 1 ? 0 : (qint64(page) - 1) * wordsPerPage;
        end = start + wordsPerPage;
    }
    QFile file;
    openForReading(file, path);
    ChunkReader reader(file, path, chunkBytes);
    TextPass pass(start, end, counter);
    pass.run(reader);
    const qint64 pages = wordsPerPage < 1 ? 1 : pass.length() / wordsPerPage + 1;
    return {pass.length(), qint32(qMin<qint64>(pages, std::numeric_limits<qint32>::max())),
            pass.pageText()};
}
