#include "widgets/rendererguard.h"

#include <QCoreApplication>
#include <QFile>
#include <QWebEnginePage>
#include <csignal>
#include <unistd.h>

namespace {

// An ordinary page of a few MB with its pictures keeps its renderer well below this.
constexpr qint64 ResidentLimit = qint64(512) << 20;
// A page still loading after this long is dripping, not loading.
constexpr std::chrono::milliseconds LoadTimeLimit{20000};
// A renderer filling memory at the engine's parsing speed (some hundred MB a second) passes
// the bound by a small part of it between two samples.
constexpr std::chrono::milliseconds SampleInterval{200};

// The resident size of a process, or 0 when it cannot be read (the process has gone).
qint64 residentBytes(qint64 pid)
{
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.read(128).split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

} // namespace

RendererGuard::RendererGuard(QWebEnginePage *page) : QObject(page), m_page(page)
{
    m_sampler.setInterval(SampleInterval);
    connect(&m_sampler, &QTimer::timeout, this, &RendererGuard::sample);
    m_sampler.start();
    m_loadDeadline.setSingleShot(true);
    m_loadDeadline.setInterval(LoadTimeLimit);
    connect(&m_loadDeadline, &QTimer::timeout, this, &RendererGuard::endRenderer);
    connect(page, &QWebEnginePage::loadStarted, &m_loadDeadline, qOverload<>(&QTimer::start));
    connect(page, &QWebEnginePage::loadFinished, &m_loadDeadline, &QTimer::stop);
}

// 0 while there is none, or while it runs inside this process (single-process mode).
qint64 RendererGuard::separateRenderer() const
{
    const qint64 pid = m_page->renderProcessPid();
    return pid > 0 && pid != QCoreApplication::applicationPid() ? pid : 0;
}

void RendererGuard::sample()
{
    const qint64 pid = separateRenderer();
    if (pid && residentBytes(pid) > ResidentLimit)
        endRenderer();
}

// Killing the renderer is the one way to give its memory back at once; one inside this
// process can only have its load stopped.
void RendererGuard::endRenderer()
{
    m_loadDeadline.stop();
    if (const qint64 pid = separateRenderer())
        ::kill(pid_t(pid), SIGKILL);
    else
        m_page->triggerAction(QWebEnginePage::Stop);
}
