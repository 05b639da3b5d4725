#include "settings/configfile.h"

#include "base/apperror.h"
#include "settings/initext.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {

constexpr qsizetype MaxValueBytes = 2047;

// Only a regular file is read: a directory, a pipe or a device at the path reads as absent.
std::optional<QByteArray> readContent(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return content;
}

QString decodeCut(const QByteArray &value)
{
    qsizetype size = value.size();
    if (size > MaxValueBytes) {
        size = MaxValueBytes;
        // Step back over at most three continuation bytes to the start of the cut character.
        for (int step = 0; step < 3 && (uchar(value[size]) & 0xC0) == 0x80; ++step)
            --size;
        if ((uchar(value[size]) & 0xC0) == 0x80)
            size = MaxValueBytes;
    }
    return QString::fromUtf8(value.constData(), size);
}

// The rename that replaced the file is durable only once its directory is synced.
void syncDirectory(const QString &dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

ConfigFile::ConfigFile(QString fullPath) : m_path(std::move(fullPath)) {}

ConfigFile::~ConfigFile()
{
    if (m_written)
        syncDirectory(QFileInfo(m_path).absolutePath());
}

QString ConfigFile::ReadValue(const QString &section, const QString &key,
                              const QString &defaultValue) const
{
    const auto content = readContent(m_path);
    if (!content)
        return defaultValue;
    const auto value = iniValue(*content, section, key);
    return value ? decodeCut(*value) : defaultValue;
}

void ConfigFile::WriteValue(const QString &section, const QString &key, const QString &value)
{
    const auto failure = [this] {
        return AppError(QStringLiteral("Unable to write to ") + m_path);
    };
    const bool exists = QFileInfo::exists(m_path);
    QByteArray content;
    if (exists) {
        auto existing = readContent(m_path);
        if (!existing)
            throw failure();
        content = std::move(*existing);
    }
    if (!iniStorable(section, key, value))
        throw failure();
    const QByteArray updated = iniWithValue(content, section, key, value);
    if (exists && updated == content)
        return;
    // QSaveFile writes a temporary file beside the target, syncs it and renames it over the
    // target, removing the temporary file when any step fails.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(updated) != updated.size() || !file.commit())
        throw failure();
    m_written = true;
}
