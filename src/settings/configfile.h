#pragma once

#include <QString>

// One INI file for the span of one operation. Each write renames a synced temporary file over
// it, so a crash never leaves it cut short; the destructor syncs the directory, the release.
class ConfigFile final
{
public:
    explicit ConfigFile(QString fullPath);
    ~ConfigFile();
    ConfigFile(const ConfigFile &) = delete;
    ConfigFile &operator=(const ConfigFile &) = delete;

    // The stored text, at most 2047 bytes of it and never half a character; defaultValue when
    // the file cannot be read or holds no such section or key.
    QString ReadValue(const QString &section, const QString &key,
                      const QString &defaultValue) const;
    // Throws AppError("Unable to write to <path>") and leaves the file as it was on failure.
    void WriteValue(const QString &section, const QString &key, const QString &value);

    const QString &path() const { return m_path; }

private:
    QString m_path;
    bool m_written = false;
};
