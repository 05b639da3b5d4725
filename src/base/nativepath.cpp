/*
 * Translates between QString paths and the bytes on disk, where names may be UTF-8 or GBK.
 * Decoding goes name by name, UTF-8 first and then GBK. The way back cannot be computed from the
 * text alone, so nativePath() tries the UTF-8 bytes and, if nothing is there, searches the
 * directories for an entry that decodes to the wanted name. The queries below it all go through
 * nativePath().
 */
#include "base/nativepath.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringList>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool exists(const QByteArray &path)
{
    struct stat status = {};
    // lstat() does not follow links, so a dangling link counts as present and its bytes are kept.
    return ::lstat(path.constData(), &status) == 0;
}

std::optional<struct stat> statOf(const QByteArray &path)
{
    struct stat status = {};
    if (::stat(path.constData(), &status) != 0)
        return std::nullopt;
    return status;
}

QByteArray joined(const QByteArray &dir, const QByteArray &name)
{
    // An empty dir stands for the working directory; adding a separator would turn the name into a
    // path from the root.
    if (dir.isEmpty())
        return name;
    return dir.endsWith('/') ? dir + name : dir + '/' + name;
}

// Calls visit with each raw entry name of dir until it returns true.
template <typename Visit> void forEachRawName(const QByteArray &dir, Visit visit)
{
    DIR *stream = ::opendir(dir.isEmpty() ? "." : dir.constData());
    if (!stream)
        return;
    while (const dirent *entry = ::readdir(stream)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        if (visit(name))
            break;
    }
    ::closedir(stream);
}

std::optional<QByteArray> matchingEntry(const QByteArray &dir, const QString &name)
{
    std::optional<QByteArray> found;
    forEachRawName(dir, [&](const QByteArray &raw) {
        // Compares decoded text, so a GBK name on disk matches the QString shown for it. If two
        // entries decode alike, the first one read wins.
        if (decodeFileName(raw) == name)
            found = raw;
        return found.has_value();
    });
    return found;
}

// The path's bytes on disk, component by component; past the first component that matches
// nothing, the rest keeps its UTF-8 bytes.
QByteArray resolvedPath(const QString &path)
{
    QByteArray walked = path.startsWith(QLatin1Char('/')) ? QByteArrayLiteral("/") : QByteArray();
    bool lost = false;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        QByteArray raw = QFile::encodeName(part);
        // The scan runs only when the UTF-8 bytes find nothing. In "/a/书/b", with only "书" stored
        // as GBK, "a" and "b" keep their UTF-8 bytes and the middle part takes the entry's bytes.
        if (!lost && !exists(joined(walked, raw))) {
            const std::optional<QByteArray> match = matchingEntry(walked, part);
            // Below a missing directory there is nothing to search, so later parts are not looked
            // up.
            lost = !match;
            if (match)
                raw = *match;
        }
        walked = joined(walked, raw);
    }
    // Splitting dropped the trailing separator, which makes the system insist on a directory.
    if (path.endsWith(QLatin1Char('/')) && !walked.endsWith('/'))
        walked += '/';
    return walked;
}

QString workingDirectory()
{
    // With a null buffer getcwd() allocates the result, hence the free(), which also accepts the
    // null of a failure.
    char *raw = ::getcwd(nullptr, 0);
    const QString dir = raw ? decodeFilePath(raw) : QString();
    std::free(raw);
    return dir;
}

} // namespace

QString decodeFileName(const QByteArray &raw)
{
    // Stateless, so a sequence cut off at the end of the name counts as an error instead of being
    // held back for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = utf8(raw);
    if (!utf8.hasError())
        return name;
    QStringDecoder gbk("GBK");
    // The GBK codec may not be available; then the UTF-8 result stays, with replacement characters
    // for the bad bytes.
    return gbk.isValid() ? gbk(raw) : name;
}

QString decodeFilePath(const QByteArray &raw)
{
    QStringList names;
    // The split can be done on raw bytes because no GBK character contains the "/" byte. Each name
    // is decoded by itself, so one path may mix encodings; a leading "/" survives as an empty
    // first name.
    const QList<QByteArray> components = raw.split('/');
    for (const QByteArray &component : components)
        names.append(decodeFileName(component));
    return names.join(QLatin1Char('/'));
}

QByteArray nativePath(const QString &path)
{
    const QByteArray direct = QFile::encodeName(path);
    if (path.isEmpty() || exists(direct))
        return direct;
    return resolvedPath(path);
}

QString absolutePath(const QString &path)
{
    if (path.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(path);
    const QString dir = workingDirectory();
    // cleanPath() works on the text alone: "a/../b" becomes "b" even if "a" is a link. Without a
    // working directory the path stays relative.
    return QDir::cleanPath(dir.isEmpty() ? path : dir + QLatin1Char('/') + path);
}

QList<DirectoryEntry> directoryEntries(const QString &dir)
{
    const QByteArray native = nativePath(dir);
    QList<DirectoryEntry> entries;
    forEachRawName(native, [&](const QByteArray &raw) {
        // stat() follows links, so a link to a directory is listed as a directory. When it fails,
        // as for a dangling link, the entry is kept with both flags false.
        const std::optional<struct stat> status = statOf(joined(native, raw));
        entries.append({decodeFileName(raw), status && S_ISDIR(status->st_mode),
                        status && S_ISREG(status->st_mode)});
        return false;
    });
    return entries;
}

bool isExistingFile(const QString &path)
{
    const std::optional<struct stat> status = statOf(nativePath(path));
    // Anything but a directory passes, pipes and devices included; isRegularFile() is the stricter
    // test.
    return status && !S_ISDIR(status->st_mode);
}

bool isExistingDirectory(const QString &path)
{
    const std::optional<struct stat> status = statOf(nativePath(path));
    return status && S_ISDIR(status->st_mode);
}

bool isExistingPath(const QString &path)
{
    return statOf(nativePath(path)).has_value();
}

bool isRegularFile(const QString &path)
{
    const std::optional<struct stat> status = statOf(nativePath(path));
    return status && S_ISREG(status->st_mode);
}

std::optional<QByteArray> regularFileContent(const QString &path)
{
    const QByteArray native = nativePath(path);
    const std::optional<struct stat> status = statOf(native);
    // Checked before open(), which would wait for a writer on a named pipe.
    if (!status || !S_ISREG(status->st_mode))
        return std::nullopt;
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray content;
    // Only a hint: the loop reads to the real end, even if the file has grown or reports size 0.
    content.reserve(qsizetype(status->st_size));
    char buffer[1 << 16];
    ssize_t got = 0;
    // An interrupted read is tried again and appends 0 bytes; 0 ends the loop as end of file, any
    // other error as a failure.
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
        content.append(buffer, qMax<ssize_t>(got, 0));
    ::close(fd);
    // A read error gives nothing instead of a partial content, while an empty file gives an empty
    // array.
    if (got < 0)
        return std::nullopt;
    return content;
}
