#pragma once

#include <QByteArray>
#include <QString>

// A lock file held with the kernel's file lock, so a program that ends while holding it leaves
// no stale lock behind. The holder removes the file before letting go, so it is no clutter;
// a waiter that locked a file removed meanwhile tries again on the new one.
class ConfigLock final
{
public:
    enum class Outcome
    {
        Held,
        // The filesystem keeps no locks: writing goes on unshared, as before there was a lock.
        Unlockable,
        // The file cannot be made, or another holder keeps it past the timeout.
        Failed,
        // A link, a folder, a pipe or the like stands at the name; it is left as it is.
        NotAFile,
    };

    explicit ConfigLock(const QString &path);
    ~ConfigLock();
    ConfigLock(const ConfigLock &) = delete;
    ConfigLock &operator=(const ConfigLock &) = delete;

    Outcome lock(int timeoutMs);

private:
    QByteArray m_path;
    int m_fd = -1;
};
