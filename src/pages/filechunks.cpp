/*
 * Opens a file, stamps it if it is regular, and feeds its bytes to a reader through one sliding
 * buffer. The constructor settles once whether reads go by position or in sequence, and the
 * reader's refills rely on that choice. A read of zero bytes is the one sign of an end, be it the
 * file's, the part's or an idle stream's. System failures surface as AppError with the full path.
 */
#include "pages/filechunks.h"

#include "base/apperror.h"
#include "base/nativepath.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

qint64 nanoseconds(const timespec &time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// The clock the kernel stamps files with, read before the file's times are.
qint64 fileClockNow()
{
    timespec now = {};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return nanoseconds(now);
}

// Some file systems keep their times in coarser steps than the clock's (FAT two seconds,
// exFAT ten milliseconds): their nanoseconds end in zeros.
qint64 timeStep(const struct stat &status)
{
    constexpr qint64 second = 1000000000;
    static const qint64 clockStep = [] {
        timespec step = {};
        clock_getres(CLOCK_REALTIME_COARSE, &step);
        return nanoseconds(step);
    }();
    qint64 step = 1;
    // Both times must share the zeros: with 120000000 ns in each, step stops at 10000000, ten
    // milliseconds. Two whole seconds run it up to a full second, taken as FAT's two.
    while (step < second && status.st_mtim.tv_nsec % (step * 10) == 0 &&
           status.st_ctim.tv_nsec % (step * 10) == 0)
        step *= 10;
    return qMax(clockStep, step == second ? 2 * second : step);
}

QString fullPath(const QString &path)
{
    return absolutePath(path);
}

[[noreturn]] void refuseToOpen(const QString &path, const QString &reason)
{
    throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(fullPath(path), reason));
}

} // namespace

OpenFile::OpenFile(const QString &path) : m_path(path)
{
    m_fd = ::open(nativePath(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        refuseToOpen(path, qt_error_string(errno));
    // Read before fstat, so a change that slips in between is not stamped as older than it is.
    const qint64 now = fileClockNow();
    struct stat status = {};
    if (::fstat(m_fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        // Kept before close can overwrite errno; for a directory fstat succeeded and errno says
        // nothing.
        const int error = S_ISDIR(status.st_mode) ? EISDIR : errno;
        ::close(m_fd);
        refuseToOpen(path, qt_error_string(error));
    }
    m_stream = !S_ISREG(status.st_mode);
    m_size = m_stream ? 0 : qint64(status.st_size);
    if (!m_stream) {
        m_stamp = {quint64(status.st_dev),
                   quint64(status.st_ino),
                   m_size,
                   nanoseconds(status.st_mtim),
                   nanoseconds(status.st_ctim),
                   now,
                   timeStep(status)};
    }
}

OpenFile::~OpenFile()
{
    ::close(m_fd);
}

qint64 OpenFile::read(char *into, qint64 count, qint64 offset) const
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
        throw AppError(QStringLiteral("Cannot read file \"%1\". %2")
                           .arg(fullPath(m_path), qt_error_string(errno)));
    }
}

void ChunkReader::fill(qsizetype count)
{
    Q_ASSERT(count <= m_buffer.size());
    if (size() >= count || m_atEnd)
        return;
    char *buffer = m_buffer.data();
    // The ranges may overlap, hence memmove; pointers from data() are stale afterwards.
    std::memmove(buffer, buffer + m_begin, size_t(size()));
    m_end -= m_begin;
    m_begin = 0;
    while (m_end < count && !m_atEnd) {
        // Bounded by the chunk, the room left before the closing blanks, and the part's end, where
        // wanted falls to 0 and ends the loop.
        const qint64 wanted = qMin<qint64>(
            qMin(m_chunkBytes, m_buffer.size() - kPartEndBytes - m_end), m_to - m_offset);
        const qint64 read = wanted > 0 ? m_file.read(buffer + m_end, wanted, m_offset) : 0;
        m_atEnd = read == 0;
        m_offset += read;
        m_end += read;
    }
    // Written past m_end, so size() leaves them out.
    if (endsPart())
        std::memset(buffer + m_end, ' ', kPartEndBytes);
}
