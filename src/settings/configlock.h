#pragma once

#include <QByteArray>
#include <QString>

// A lock file held with the kernel's file lock, so a program that ends while holding it leaves
// no stale lock behind. The holder removes the file before letting go, so it is no clutter;
// a waiter that locked a file removed meanwhile tries again on the new one.
class ConfigLock final
{
public:
    explicit ConfigLock(const QString &path);
    ~ConfigLock();
    ConfigLock(const ConfigLock &) = delete;
    ConfigLock &operator=(const ConfigLock &) = delete;

    // False when the file cannot be made or another holder keeps it past the timeout.
    bool lock(int timeoutMs);

private:
    QByteArray m_path;
    int m_fd = -1;
};
