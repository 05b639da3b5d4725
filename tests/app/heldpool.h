#pragma once

#include <QCoreApplication>
#include <QSemaphore>
#include <QThreadPool>

// The application's thread pool held to one thread, kept busy until release(), so that a task
// started meanwhile waits in the queue whatever the speed of the machine. Released at the end
// of its scope at the latest, the pool's size given back.
class HeldPool final
{
public:
    HeldPool() : m_threads(pool()->maxThreadCount())
    {
        pool()->setMaxThreadCount(1);
        pool()->start([this] {
            m_busy.release();
            m_released.acquire();
        });
        m_busy.acquire();
    }

    ~HeldPool()
    {
        release();
        pool()->setMaxThreadCount(m_threads);
    }

    HeldPool(const HeldPool &) = delete;
    HeldPool &operator=(const HeldPool &) = delete;

    // Lets the waiting tasks run, waits for them and delivers what they posted.
    void release()
    {
        if (m_held) {
            m_held = false;
            m_released.release();
            pool()->waitForDone();
            QCoreApplication::sendPostedEvents();
        }
    }

private:
    static QThreadPool *pool() { return QThreadPool::globalInstance(); }

    const int m_threads;
    QSemaphore m_busy;
    QSemaphore m_released;
    bool m_held = true;
};
