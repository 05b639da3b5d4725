#include "settings/configfile.h"

#include "base/apperror.h"
#include "settings/configlock.h"
#include "settings/filereplace.h"
#include "settings/initext.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr qsizetype MaxValueBytes = 2047;
// A write holds the lock for milliseconds; one held this long belongs to a program that hangs.
constexpr int LockWaitMs = 5000;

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

QString ConfigFile::Snapshot::value(const QString &section, const QString &key,
                                    const QString &defaultValue) const
{
    if (!m_content)
        return defaultValue;
    const auto value = iniValue(*m_content, section, key);
    return value ? decodeCut(*value) : defaultValue;
}

ConfigFile::ConfigFile(QString fullPath) : m_path(std::move(fullPath)) {}

ConfigFile::~ConfigFile()
{
    if (m_written)
        syncDirectory(QFileInfo(m_path).absolutePath());
}

QString ConfigFile::ReadValue(const QString &section, const QString &key,
                              const QString &defaultValue) const
{
    return snapshot().value(section, key, defaultValue);
}

ConfigFile::Snapshot ConfigFile::snapshot() const
{
    return Snapshot(readContent(m_path));
}

void ConfigFile::WriteValue(const QString &section, const QString &key, const QString &value)
{
    writeValues({{section, key, value}});
}

void ConfigFile::writeValues(const QList<ConfigWrite> &writes)
{
    update([&writes](const Snapshot &) { return writes; });
}

void ConfigFile::update(const Edit &edit)
{
    const auto failure = [this] {
        return AppError(QStringLiteral("Unable to write to ") + m_path);
    };
    ConfigLock lock(m_path + QStringLiteral(".lock"));
    if (!lock.lock(LockWaitMs))
        throw failure();
    const bool exists = QFileInfo::exists(m_path);
    std::optional<QByteArray> existing;
    if (exists) {
        existing = readContent(m_path);
        if (!existing)
            throw failure();
    }
    const QByteArray content = existing.value_or(QByteArray());
    const QList<ConfigWrite> writes = edit(Snapshot(existing));
    QByteArray updated = content;
    for (const ConfigWrite &write : writes) {
        if (!iniStorable(write.section, write.key, write.value))
            throw failure();
        updated = iniWithValue(updated, write.section, write.key, write.value);
    }
    if (writes.isEmpty() || (exists && updated == content))
        return;
    if (!replaceFile(m_path, updated))
        throw failure();
    m_written = true;
}
