#include "settings/deferredsync.h"

#include "settings/filereplace.h"

#include <QList>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>

namespace {

struct PendingFile
{
    QString reported;
    int (*fdatasync)(int);
};

// The file is opened afresh: the kernel reports a failed write-back to the first sync that
// asks, whichever descriptor it comes through. One gone meanwhile leaves nothing to sync; one
// that is no file any more is opened without waiting, only to be synced in vain.
bool syncFile(const QByteArray &file, int (*fdatasync)(int))
{
    const int fd = ::open(file.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR;
    const bool synced = fdatasync(fd) == 0;
    ::close(fd);
    return synced;
}

void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// A copy that shares no data with the caller's, which would otherwise be released on both
// threads, partly inside Qt, whose atomics the thread sanitizer does not see.
template <typename Text> Text ownCopy(const Text &text)
{
    return Text(text.constData(), text.size());
}

class Syncer final
{
public:
    // At the program's end: the thread syncs what is pending before it stops.
    ~Syncer()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

    void add(const QByteArray &file, const QByteArray &folder, const QString &reported)
    {
        const std::lock_guard lock(m_mutex);
        m_files[ownCopy(file)] = {ownCopy(reported), fileCalls().fdatasync};
        m_folders.insert(ownCopy(folder));
        ++m_asked;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        m_wake.notify_one();
    }

    void flush()
    {
        std::unique_lock lock(m_mutex);
        const quint64 asked = m_asked;
        m_done.wait(lock, [&] { return m_finished >= asked; });
    }

    void setReport(std::function<void(const AppError &)> report)
    {
        const std::lock_guard lock(m_mutex);
        m_report = std::move(report);
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || m_finished < m_asked; });
            if (m_finished == m_asked)
                return;
            const quint64 taken = m_asked;
            const std::map<QByteArray, PendingFile> files = std::exchange(m_files, {});
            const std::set<QByteArray> folders = std::exchange(m_folders, {});
            lock.unlock();
            QList<QString> failed;
            for (const auto &[file, pending] : files) {
                if (!syncFile(file, pending.fdatasync))
                    failed << pending.reported;
            }
            // The folder after its files, so that a rename never lasts longer than its data.
            for (const QByteArray &folder : folders)
                syncFolder(folder);
            lock.lock();
            if (m_report) {
                for (const QString &path : std::as_const(failed))
                    m_report(writeFailure(path));
            }
            m_finished = taken;
            m_done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::map<QByteArray, PendingFile> m_files;
    std::set<QByteArray> m_folders;
    quint64 m_asked = 0;
    quint64 m_finished = 0;
    bool m_stopping = false;
    std::function<void(const AppError &)> m_report;
    std::thread m_thread;
};

Syncer &syncer()
{
    static Syncer instance;
    return instance;
}

} // namespace

void syncLater(const QByteArray &file, const QByteArray &folder, const QString &reported)
{
    syncer().add(file, folder, reported);
}

void flushPendingSyncs()
{
    syncer().flush();
}

void setSyncFailureReport(std::function<void(const AppError &)> report)
{
    syncer().setReport(std::move(report));
}
