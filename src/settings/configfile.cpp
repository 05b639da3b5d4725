/*
 * Reads and changes one INI file, leaving the parsing and editing of its text to the ini
 * functions. A read loads the whole file into a Snapshot and looks values up there, so lookups on
 * one Snapshot agree with each other. WriteValue and writeValues both end in update, which locks,
 * reads, asks the edit for its writes, applies them in memory and replaces the file once.
 */
#include "settings/configfile.h"

#include "base/apperror.h"
#include "base/nativepath.h"
#include "settings/configlock.h"
#include "settings/filereplace.h"
#include "settings/initext.h"

namespace {

constexpr qsizetype MaxValueBytes = 2047;
// A write holds the lock for milliseconds; one held this long belongs to a program that hangs.
constexpr int LockWaitMs = 5000;

// value[size] is the first byte dropped, so a continuation byte there means the cut splits a
// character. With a three-byte character at bytes 2046 to 2048, size steps from 2047 to 2046 and
// the character goes whole.
QString decodeCut(const QByteArray &value)
{
    qsizetype size = value.size();
    if (size > MaxValueBytes) {
        size = MaxValueBytes;
        // Step back over at most three continuation bytes to the start of the cut character.
        for (int step = 0; step < 3 && (uchar(value[size]) & 0xC0) == 0x80; ++step)
            --size;
        // Still on a continuation byte after three steps: no UTF-8 character is that long, so the
        // cut stays at the plain limit.
        if ((uchar(value[size]) & 0xC0) == 0x80)
            size = MaxValueBytes;
    }
    return QString::fromUtf8(value.constData(), size);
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

QHash<QString, QString> ConfigFile::Snapshot::section(const QString &section) const
{
    QHash<QString, QString> keys;
    if (!m_content)
        return keys;
    for (const auto &[key, value] : iniSection(*m_content, section)) {
        const QString name = QString::fromUtf8(key).toLower();
        if (!keys.contains(name))
            keys.insert(name, decodeCut(value));
    }
    return keys;
}

bool ConfigFile::Snapshot::holdsSection(const QString &section) const
{
    return m_content && !iniSection(*m_content, section).isEmpty();
}

ConfigFile::ConfigFile(QString fullPath) : m_path(std::move(fullPath)) {}

QString ConfigFile::ReadValue(const QString &section, const QString &key,
                              const QString &defaultValue) const
{
    return snapshot().value(section, key, defaultValue);
}

ConfigFile::Snapshot ConfigFile::snapshot() const
{
    // A directory, a pipe or a device at the path reads as absent.
    return Snapshot(regularFileContent(m_path));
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
    const auto failure = [this] { return writeFailure(m_path); };
    const QString lockPath = m_path + QStringLiteral(".lock");
    ConfigLock lock(lockPath);
    switch (lock.lock(LockWaitMs)) {
    case ConfigLock::Outcome::Held:
    case ConfigLock::Outcome::Unlockable:
        break;
    case ConfigLock::Outcome::Failed:
        throw failure();
    case ConfigLock::Outcome::NotAFile:
        throw writeFailure(lockPath);
    }
    // Asked apart from the read, so that a file that stands there but cannot be read fails the
    // write instead of being replaced by one holding only the new values.
    const bool exists = isExistingPath(m_path);
    std::optional<QByteArray> existing;
    if (exists) {
        existing = regularFileContent(m_path);
        if (!existing)
            throw failure();
    }
    const QByteArray content = existing.value_or(QByteArray());
    // Runs with the lock held: an edit that itself wrote to this file would wait out LockWaitMs
    // and throw.
    const QList<ConfigWrite> writes = edit(Snapshot(existing));
    QByteArray updated = content;
    for (const ConfigWrite &write : writes) {
        if (write.remove) {
            updated = write.key.isEmpty() ? iniWithoutSection(updated, write.section)
                                          : iniWithoutKey(updated, write.section, write.key);
            continue;
        }
        // Thrown before the replace, so writes already applied to updated are dropped too.
        if (!iniStorable(write.section, write.key, write.value))
            throw failure();
        updated = iniWithValue(updated, write.section, write.key, write.value);
    }
    // An empty list never creates the file; with writes, an absent one is created even if they
    // leave it empty.
    if (writes.isEmpty() || (exists && updated == content))
        return;
    if (!replaceFile(m_path, updated))
        throw failure();
}

void ConfigFile::removeLeftovers()
{
    // Without the lock truly held a write of another instance may be under way, its new file
    // not yet renamed; those wait for a later start.
    ConfigLock lock(m_path + QStringLiteral(".lock"));
    if (lock.lock(0) == ConfigLock::Outcome::Held)
        removeTemporaryFiles(m_path);
}
