#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// One value to store: the key's line in its section. A removal takes the key's line out
// instead, or with no key the whole section.
struct ConfigWrite
{
    QString section;
    QString key;
    QString value;
    bool remove = false;
};

// One INI file for the span of one operation. Each change renames a whole temporary file over
// it, so a crash never leaves it cut short; the syncs follow on a thread of their own.
// Every read-modify-write holds a lock on the file beside it (its name and ".lock") from the read
// to the replace, so the writes of two programs on one file never undo each other.
class ConfigFile final
{
public:
    // The file's content at one moment; reads as ReadValue does.
    class Snapshot final
    {
    public:
        explicit Snapshot(std::optional<QByteArray> content) : m_content(std::move(content)) {}
        QString value(const QString &section, const QString &key,
                      const QString &defaultValue) const;
        // Every key of the section, lower-cased, with its value, read in one pass; the first
        // line of a key is the one that counts, as value reads it.
        QHash<QString, QString> section(const QString &section) const;
        bool holdsSection(const QString &section) const;

    private:
        std::optional<QByteArray> m_content;
    };
    using Edit = std::function<QList<ConfigWrite>(const Snapshot &)>;

    explicit ConfigFile(QString fullPath);
    ConfigFile(const ConfigFile &) = delete;
    ConfigFile &operator=(const ConfigFile &) = delete;

    // The stored text, at most 2047 bytes of it and never half a character; defaultValue when
    // the file cannot be read or holds no such section or key.
    QString ReadValue(const QString &section, const QString &key,
                      const QString &defaultValue) const;
    // What the file holds now; absent when it cannot be read.
    Snapshot snapshot() const;
    // Throws AppError("Unable to write to <path>") and leaves the file as it was on failure.
    void WriteValue(const QString &section, const QString &key, const QString &value);
    // All of them in one replace, or none.
    void writeValues(const QList<ConfigWrite> &writes);
    // The writes that edit makes of the file as it is once locked, all in one replace. Throws
    // AppError("Unable to write to <path>.lock") when something other than a file stands in
    // the lock's place; nothing is written then.
    void update(const Edit &edit);
    // Removes the new files that writes killed before their rename left beside the file, when
    // the lock can be had at once; never fails.
    void removeLeftovers();

    const QString &path() const { return m_path; }

private:
    QString m_path;
};
