#pragma once

// Watching the renderers of one engine page: a test kills them as the kernel would end a
// crashing or starved renderer, and counts how many the view starts again.

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <csignal>
#include <set>

// Notes every renderer the view starts after the first, and kills it at once while asked to.
class RendererWatch final
{
public:
    explicit RendererWatch(QWebEnginePage *page) : m_page(page), m_first(page->renderProcessPid())
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 pid = m_page->renderProcessPid();
            if (pid > 0 && pid != m_first && m_started.insert(pid).second && killing)
                ::kill(pid_t(pid), SIGKILL);
        });
        m_timer.start(2);
    }
    qint64 first() const { return m_first; }

    // True once the view has had no renderer for a second, after at least one new one.
    [[nodiscard]] bool settle() const
    {
        QElapsedTimer quiet;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000) {
            if (m_started.empty() || m_page->renderProcessPid() != 0)
                quiet.invalidate();
            else if (!quiet.isValid())
                quiet.start();
            else if (quiet.elapsed() > 1000)
                return true;
            QTest::qWait(10);
        }
        return false;
    }
    size_t started() const { return m_started.size(); }
    bool killing = false;

private:
    QWebEnginePage *m_page;
    const qint64 m_first;
    std::set<qint64> m_started;
    QTimer m_timer;
};
