#pragma once

// The close and fdatasync of the file writes, watched, for tests of the syncs that replaces
// leave to the syncing thread: each replace closes its new file once, on the writer's thread;
// each sync is seen with what its file held, and may be held until the test lets it go.

#include "settings/deferredsync.h"
#include "settings/filereplace.h"

#include <QByteArray>
#include <QList>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <unistd.h>

class WatchedSyncs final
{
public:
    enum class Hold
    {
        No,
        UntilReleased,
    };

    explicit WatchedSyncs(Hold hold = Hold::No) : m_kernelCalls(fileCalls())
    {
        State &watched = state();
        const std::lock_guard lock(watched.mutex);
        watched.holding = hold == Hold::UntilReleased;
        watched.started = 0;
        watched.synced.clear();
        watched.replaces.clear();
        fileCalls().close = closeCounted;
        fileCalls().fdatasync = syncWatched;
    }
    ~WatchedSyncs()
    {
        release();
        flushPendingSyncs();
        fileCalls() = m_kernelCalls;
    }
    WatchedSyncs(const WatchedSyncs &) = delete;
    WatchedSyncs &operator=(const WatchedSyncs &) = delete;

    // Lets the held syncs and all later ones go; may be called from any thread.
    void release()
    {
        State &watched = state();
        {
            const std::lock_guard lock(watched.mutex);
            watched.holding = false;
        }
        watched.released.notify_all();
    }

    // The replaces so far, each as the number of syncs that had ended when it was written.
    QList<int> replaces() const
    {
        const std::lock_guard lock(state().mutex);
        return state().replaces;
    }
    int syncsStarted() const
    {
        const std::lock_guard lock(state().mutex);
        return state().started;
    }
    // What the file held at each sync that has ended, in order.
    QList<QByteArray> synced() const
    {
        const std::lock_guard lock(state().mutex);
        return state().synced;
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable released;
        bool holding = false;
        int started = 0;
        QList<QByteArray> synced;
        QList<int> replaces;
    };
    static State &state()
    {
        static State watched;
        return watched;
    }
    static QByteArray contentOf(int fd)
    {
        QByteArray content;
        char buffer[4096];
        for (ssize_t got; (got = ::pread(fd, buffer, sizeof buffer, content.size())) > 0;)
            content.append(buffer, got);
        return content;
    }
    static int closeCounted(int fd)
    {
        State &watched = state();
        {
            const std::lock_guard lock(watched.mutex);
            watched.replaces << int(watched.synced.size());
        }
        return ::close(fd);
    }
    // Held a minute at most, so that a sync on the writer's own thread fails a test instead of
    // hanging it.
    static int syncWatched(int fd)
    {
        State &watched = state();
        std::unique_lock lock(watched.mutex);
        ++watched.started;
        watched.released.wait_for(lock, std::chrono::minutes(1),
                                  [&watched] { return !watched.holding; });
        const QByteArray content = contentOf(fd);
        const int result = ::fdatasync(fd);
        watched.synced << content;
        return result;
    }

    const FileCalls m_kernelCalls;
};
