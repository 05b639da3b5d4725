/*
 * Runs a program as the leader of a new session and later ends every process found in that session
 * by scanning /proc. The leader's pid, kept by start, serves as session and group number as well;
 * zero means there is nothing to stop. stop asks the leader's group first and then kills what
 * remains.
 */
#include "e2e/guardedprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <csignal>
#include <unistd.h>

namespace {

// The live processes of a session; zombies count as gone.
QList<pid_t> sessionMembers(qint64 session)
{
    QList<pid_t> members;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // A process may vanish between the listing and this open, and is then skipped.
        if (!isPid || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // After the command name in brackets: state, parent, group, session.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 3 && fields[0] != "Z" && fields[3].toLongLong() == session)
            members << pid;
    }
    return members;
}

} // namespace

GuardedProcess::~GuardedProcess()
{
    stop();
}

bool GuardedProcess::start(const QString &program, const QStringList &arguments,
                           const QProcessEnvironment &environment, QString *error)
{
    m_process.setProcessEnvironment(environment);
    // Runs in the child before the program is executed, so its helpers are born into the new
    // session.
    m_process.setChildProcessModifier([] { ::setsid(); });
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(10000)) {
        *error = QStringLiteral("cannot start %1: %2").arg(program, m_process.errorString());
        return false;
    }
    m_session = m_process.processId();
    return true;
}

bool GuardedProcess::isRunning()
{
    return m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(0);
}

bool GuardedProcess::waitForExit(int timeoutMs)
{
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
}

void GuardedProcess::stop()
{
    if (m_session == 0)
        return;
    ::kill(-static_cast<pid_t>(m_session), SIGTERM);
    waitForExit(3000);
    QDeadlineTimer deadline(10000);
    // Listed anew each round, since a member may have started another meanwhile.
    for (QList<pid_t> members = sessionMembers(m_session);
         !members.isEmpty() && !deadline.hasExpired(); members = sessionMembers(m_session)) {
        for (const pid_t member : members)
            ::kill(member, SIGKILL);
        QThread::msleep(20);
    }
    // Lets QProcess collect a leader that was killed only in the loop.
    waitForExit(3000);
    m_session = 0;
}
