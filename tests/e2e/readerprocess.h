#pragma once

#include "e2e/guardedprocess.h"
#include "e2e/virtualdisplay.h"

#include <QTemporaryDir>

// A temporary folder holding the application directory "app/" (a copy of the built executable
// with About.txt and BGImage/ beside it) and room for the texts a case reads.
class AppDirectory final
{
public:
    bool create(bool withAboutTxt, QString *error);
    // A path inside the temporary folder; app() is the application directory with its "/".
    QString path(const QString &relative) const;
    QString app() const { return path(QStringLiteral("app/")); }
    QString executable() const;
    QString configPath() const { return app() + QStringLiteral("Config.ini"); }
    // The key's value in section "Config", or nothing when the key is absent.
    std::optional<QString> config(const QString &key) const;
    QByteArray configBytes() const;
    // The key names of section "Config" in the order the file lists them.
    QStringList configKeys() const;
    bool writeConfig(const QStringList &lines) const;

private:
    QTemporaryDir m_root;
    // Canonical, as the program sees its own directory.
    QString m_rootPath;
};

// The reader started in a virtual display, with its main window found.
class ReaderProcess final
{
public:
    enum class Network
    {
        Host,
        None
    };

    explicit ReaderProcess(const VirtualDisplay &display) : m_display(display) {}
    // Network::None needs a network namespace of its own, which some containers refuse.
    static bool canRunOffline();
    // The environment the program runs in on the display: its own X11 platform, the test's
    // switches taken off.
    static QProcessEnvironment environmentOn(const VirtualDisplay &display);
    // arguments follow the program's name on its command line.
    bool start(const AppDirectory &app, Network network, QString *error,
               const QStringList &arguments = {});
    // The program at executable, run in workingFolder (where its output is logged) with
    // variables added to its environment.
    bool start(const QString &executable, const QString &workingFolder,
               const QProcessEnvironment &variables, QString *error,
               const QStringList &arguments = {});
    WindowId window() const { return m_window; }
    std::optional<QString> title() const { return m_display.windowName(m_window); }
    QImage screenshot() const { return m_display.screenshot(m_window); }
    // The visible windows of the reader other than its main window (dialogs, boxes, popups).
    QList<WindowId> otherWindows() const;
    // The other visible window named name, or 0.
    WindowId otherWindowNamed(const QString &name) const;
    bool waitForExit(int timeoutMs) { return m_process.waitForExit(timeoutMs); }
    const QProcess &process() { return m_process.process(); }
    // All the reader wrote to its standard output and error.
    QByteArray output() const;
    // The end of that, for failure reports.
    QString logTail() const;

private:
    bool launch(const QString &program, const QStringList &arguments, const QString &workingFolder,
                const QProcessEnvironment &variables, QString *error);

    const VirtualDisplay &m_display;
    GuardedProcess m_process;
    WindowId m_window = 0;
    QString m_logPath;
};
