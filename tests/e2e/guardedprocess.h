#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A child process in a session of its own. When the guard goes, the whole session goes with it
// (the browser engine's helper processes included), whatever state a failed check left behind.
class GuardedProcess final
{
public:
    GuardedProcess() = default;
    ~GuardedProcess();
    GuardedProcess(const GuardedProcess &) = delete;
    GuardedProcess &operator=(const GuardedProcess &) = delete;

    bool start(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &environment, QString *error);
    qint64 pid() const { return m_session; }
    QProcess &process() { return m_process; }

    // Looks afresh whether the leader still runs (the state alone is only updated by waits).
    bool isRunning();
    // Waits for the leader to end by itself; false when it is still running at the deadline.
    bool waitForExit(int timeoutMs);
    // Asks the session to terminate, kills what is left, and waits until no member remains.
    void stop();

private:
    QProcess m_process;
    qint64 m_session = 0;
};
