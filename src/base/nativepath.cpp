#include "base/nativepath.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>
#include <dirent.h>
#include <optional>
#include <sys/stat.h>

namespace {

bool exists(const QByteArray &path)
{
    struct stat status = {};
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
        if (decodeFileName(raw) == name || QFile::decodeName(raw) == name)
            found = raw;
        return found.has_value();
    });
    return found;
}

// Each component's bytes on disk; the components past the first that matches nothing keep
// their UTF-8 bytes.
QList<QByteArray> nativeComponents(const QString &path, QByteArray *prefix)
{
    *prefix = path.startsWith(QLatin1Char('/')) ? QByteArrayLiteral("/") : QByteArray();
    QList<QByteArray> components;
    QByteArray walked = *prefix;
    bool lost = false;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        QByteArray raw = QFile::encodeName(part);
        if (!lost && !exists(joined(walked, raw))) {
            const std::optional<QByteArray> match = matchingEntry(walked, part);
            lost = !match;
            if (match)
                raw = *match;
        }
        walked = joined(walked, raw);
        components.append(raw);
    }
    return components;
}

} // namespace

QString decodeFileName(const QByteArray &raw)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = utf8(raw);
    if (!utf8.hasError())
        return name;
    QStringDecoder gbk("GBK");
    return gbk.isValid() ? gbk(raw) : name;
}

QByteArray nativePath(const QString &path)
{
    const QByteArray direct = QFile::encodeName(path);
    if (path.isEmpty() || exists(direct))
        return direct;
    QByteArray native;
    const QList<QByteArray> components = nativeComponents(path, &native);
    for (const QByteArray &component : components)
        native = joined(native, component);
    if (path.endsWith(QLatin1Char('/')) && !native.endsWith('/'))
        native += '/';
    return native;
}

QString readablePath(const QString &path)
{
    QByteArray prefix;
    const QList<QByteArray> components = nativeComponents(path, &prefix);
    QStringList names;
    for (const QByteArray &component : components)
        names.append(decodeFileName(component));
    QString readable = QFile::decodeName(prefix) + names.join(QLatin1Char('/'));
    if (path.endsWith(QLatin1Char('/')) && !readable.endsWith(QLatin1Char('/')))
        readable += QLatin1Char('/');
    return readable;
}

QList<DirectoryEntry> directoryEntries(const QString &dir)
{
    const QByteArray native = nativePath(dir);
    QList<DirectoryEntry> entries;
    forEachRawName(native, [&](const QByteArray &raw) {
        if (const std::optional<struct stat> status = statOf(joined(native, raw)))
            entries.append(
                {decodeFileName(raw), S_ISDIR(status->st_mode), S_ISREG(status->st_mode)});
        return false;
    });
    return entries;
}

bool isExistingFile(const QString &path)
{
    const std::optional<struct stat> status = statOf(nativePath(path));
    return status && !S_ISDIR(status->st_mode);
}

bool isExistingDirectory(const QString &path)
{
    const std::optional<struct stat> status = statOf(nativePath(path));
    return status && S_ISDIR(status->st_mode);
}
