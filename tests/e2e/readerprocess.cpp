/*
 * Sets up a private copy of the program and runs it on a virtual display until its main window is
 * found. AppDirectory fills a temporary folder from the build and reads or writes the Config.ini
 * in it; its create() has to succeed before the other methods are of use. Both start() overloads
 * of ReaderProcess end in launch(), which leaves the window and the log path that the later
 * queries work with.
 */
#include "e2e/readerprocess.h"

#include "settings/configfile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

const QString Section = QStringLiteral("Config");
constexpr int StartTimeoutMs = 60000;

// QFile::copy refuses to overwrite, so an existing target is a failure too. One message serves
// both a failed copy and failed permissions.
bool copyFile(const QString &from, const QString &to, QString *error)
{
    if (QFile::copy(from, to) && QFile::setPermissions(to, QFile::permissions(from)))
        return true;
    *error = QStringLiteral("cannot copy %1 to %2").arg(from, to);
    return false;
}

} // namespace

bool ReaderProcess::canRunOffline()
{
    // Tried once, at the first call, and remembered for the life of the process. A missing unshare
    // counts as a refusal, since execute() then returns a negative number.
    static const bool available =
        QProcess::execute(QStringLiteral("unshare"),
                          {QStringLiteral("--net"), QStringLiteral("true")}) == 0;
    return available;
}

bool AppDirectory::create(bool withAboutTxt, QString *error)
{
    const QFileInfo built(QStringLiteral(KAVRIN_EXECUTABLE));
    const QDir builtDir = built.absoluteDir();
    m_rootPath = QDir(m_root.path()).canonicalPath();
    // isValid() is tested first, so mkpath does not run when there is no temporary folder. One
    // call makes both app and app/BGImage.
    if (!m_root.isValid() || !QDir(m_rootPath).mkpath(QStringLiteral("app/BGImage"))) {
        *error = QStringLiteral("cannot make the application directory");
        return false;
    }
    if (!copyFile(built.absoluteFilePath(), executable(), error))
        return false;
    if (withAboutTxt &&
        !copyFile(builtDir.filePath(QStringLiteral("About.txt")), app() + "About.txt", error))
        return false;
    const QDir pictures(builtDir.filePath(QStringLiteral("BGImage")));
    // Subfolders are not copied. A build without BGImage gives an empty list, which is no error.
    for (const QString &name : pictures.entryList(QDir::Files)) {
        if (!copyFile(pictures.filePath(name), app() + "BGImage/" + name, error))
            return false;
    }
    return true;
}

QString AppDirectory::path(const QString &relative) const
{
    return m_rootPath + u'/' + relative;
}

QString AppDirectory::executable() const
{
    return app() + QFileInfo(QStringLiteral(KAVRIN_EXECUTABLE)).fileName();
}

std::optional<QString> AppDirectory::config(const QString &key) const
{
    // No stored value can hold a line break, so this default tells an absent key.
    const QString absent = QStringLiteral("\n");
    const QString value = ConfigFile(configPath()).ReadValue(Section, key, absent);
    // A key that is present with an empty value thus stays distinct from an absent one.
    if (value == absent)
        return std::nullopt;
    return value;
}

// An absent file and an empty one both give an empty array.
QByteArray AppDirectory::configBytes() const
{
    QFile file(configPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Works on the raw text so that order and repeated keys survive. For "[Config]", "Page=1",
// "[Comfort]", "Font=X" the result is just "Page".
QStringList AppDirectory::configKeys() const
{
    QStringList keys;
    bool inSection = false;
    for (const QString &line : QString::fromUtf8(configBytes()).split(u'\n')) {
        // Also takes off the carriage return that splitting at the line feed leaves behind.
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'['))
            inSection = trimmed.compare(u'[' + Section + u']', Qt::CaseInsensitive) == 0;
        else if (inSection && trimmed.contains(u'='))
            keys << trimmed.section(u'=', 0, 0);
    }
    return keys;
}

// Replaces the whole file: the single line "Page=1" leaves "[Config]", "Page=1" and a final line
// break, and other sections are gone.
bool AppDirectory::writeConfig(const QStringList &lines) const
{
    QFile file(configPath());
    const QByteArray text = (QStringList{u'[' + Section + u']'} + lines).join(u'\n').toUtf8();
    return file.open(QIODevice::WriteOnly) && file.write(text + '\n') == text.size() + 1;
}

bool ReaderProcess::start(const AppDirectory &app, Network network, QString *error,
                          const QStringList &arguments)
{
    // unshare replaces itself with the reader, so the process id and exit code are still the
    // reader's. The empty relative path gives the temporary folder, which puts the log beside app/
    // and not in it.
    if (network == Network::None)
        return launch(QStringLiteral("unshare"),
                      QStringList{QStringLiteral("--net"), app.executable()} + arguments,
                      app.path(QString()), {}, error);
    return launch(app.executable(), arguments, app.path(QString()), {}, error);
}

bool ReaderProcess::start(const QString &executable, const QString &workingFolder,
                          const QProcessEnvironment &variables, QString *error,
                          const QStringList &arguments)
{
    return launch(executable, arguments, workingFolder, variables, error);
}

QProcessEnvironment ReaderProcess::environmentOn(const VirtualDisplay &display)
{
    QProcessEnvironment environment = display.environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                       QStringLiteral("--disable-gpu --disable-background-networking "
                                      "--disable-component-update"));
    // The program must switch the engine's sandbox off by itself when it runs as root.
    environment.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    return environment;
}

bool ReaderProcess::launch(const QString &program, const QStringList &arguments,
                           const QString &workingFolder, const QProcessEnvironment &variables,
                           QString *error)
{
    QProcessEnvironment environment = environmentOn(m_display);
    // Merged last, so a caller's variable wins over one of the same name from environmentOn().
    environment.insert(variables);
    QProcess &reader = m_process.process();
    reader.setWorkingDirectory(workingFolder);
    // Kept in a file: a pipe that nobody drains would stall the engine's chatter.
    m_logPath = workingFolder + QStringLiteral("/reader.log");
    // Both streams go to one file, and appending keeps either from overwriting the other. A later
    // run in the same folder adds to the log, so output() then holds the earlier run as well.
    reader.setStandardOutputFile(m_logPath, QIODevice::Append);
    reader.setStandardErrorFile(m_logPath, QIODevice::Append);
    if (!m_process.start(program, arguments, environment, error))
        return false;
    // Polled rather than waited for with "search --sync": xdotool fails outright when a window
    // it looks at vanishes meanwhile, as the short-lived windows of a starting program do.
    QDeadlineTimer deadline(StartTimeoutMs);
    bool found = false;
    // Ends at the first visible window, when the reader has ended, or after StartTimeoutMs,
    // whichever comes first.
    while (!found && m_process.isRunning() && !deadline.hasExpired()) {
        found = !m_display.visibleWindows(m_process.pid()).isEmpty();
        if (!found)
            QThread::msleep(100);
    }
    if (!found) {
        *error = QStringLiteral("no window of the reader became visible (%1, exit code %2); its "
                                "output: %3")
                     .arg(reader.state() == QProcess::Running ? "still running" : "ended")
                     .arg(reader.exitCode())
                     .arg(logTail());
        return false;
    }
    // An error box raised during start-up may show first; the main window is the largest.
    int largestArea = 0;
    // Listed afresh, as more windows may have appeared since the loop saw the first. A box of 300
    // by 120 has 36000 pixels and loses to a main window of 834 by 533 with 444522. Of two equal
    // areas the first listed is kept.
    for (const WindowId window : m_display.visibleWindows(m_process.pid())) {
        const QRect geometry = m_display.geometry(window);
        if (geometry.width() * geometry.height() > largestArea) {
            largestArea = geometry.width() * geometry.height();
            m_window = window;
        }
    }
    return m_window != 0;
}

QList<WindowId> ReaderProcess::otherWindows() const
{
    QList<WindowId> windows = m_display.visibleWindows(m_process.pid());
    windows.removeAll(m_window);
    return windows;
}

// The name must match exactly, and the first match wins.
WindowId ReaderProcess::otherWindowNamed(const QString &name) const
{
    for (const WindowId window : otherWindows()) {
        if (m_display.windowName(window) == name)
            return window;
    }
    return 0;
}

// May be called while the reader runs, and then gives what has been written so far.
QByteArray ReaderProcess::output() const
{
    QFile log(m_logPath);
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

QString ReaderProcess::logTail() const
{
    // Counts bytes, not characters, so the first character may be cut in two.
    return QString::fromLocal8Bit(output().right(3000));
}
