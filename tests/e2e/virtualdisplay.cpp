/*
 * Runs a private Xvfb server and reaches it only through command-line X clients, so the test
 * process needs no X connection of its own. start() has to succeed first, as it learns the display
 * name that environment() hands to each client. Calls block until their client ends, and a failed
 * one gives nullopt, which the window list, geometry and screenshot turn into an empty or null
 * value. click(), keys() and type() drop the result, so lost input shows only in what the caller
 * checks next.
 */
#include "e2e/virtualdisplay.h"

#include <QDeadlineTimer>
#include <QMap>
#include <QTest>

// Returns true only after a client has been answered. Reading the number and probing the display
// have 20 seconds each. error must point to a string, since failures write through it.
bool VirtualDisplay::start(QString *error, QSize screen)
{
    // The server picks a free display number itself and reports it once it accepts clients,
    // so parallel runs never race for the same number.
    const QStringList arguments{QStringLiteral("-displayfd"),
                                QStringLiteral("1"),
                                QStringLiteral("-screen"),
                                QStringLiteral("0"),
                                QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                                QStringLiteral("-nolisten"),
                                QStringLiteral("tcp"),
                                QStringLiteral("-noreset")};
    // Every xdotool or import call is a client of its own, so without -noreset the server would
    // reset each time the last one leaves.
    if (!m_server.start(QStringLiteral("Xvfb"), arguments, QProcessEnvironment::systemEnvironment(),
                        error))
        return false;
    QProcess &server = m_server.process();
    QDeadlineTimer deadline(20000);
    // Ends on a complete line, the server's exit or the deadline; the short slices let each be
    // noticed soon.
    while (!server.canReadLine() && server.state() == QProcess::Running && !deadline.hasExpired())
        server.waitForReadyRead(100);
    bool isNumber = false;
    // If no line came, the empty text is no number, so a time-out and an early exit both reach the
    // error below.
    const int number = server.readLine().trimmed().toInt(&isNumber);
    if (!isNumber) {
        *error = QStringLiteral("Xvfb reported no display: %1")
                     .arg(QString::fromLocal8Bit(server.readAllStandardError()));
        return false;
    }
    // Has to be set before the probe, because runClient() passes it on as DISPLAY.
    m_name = QStringLiteral(":%1").arg(number);
    const bool ready = QTest::qWaitFor(
        [this] {
            return runClient(QStringLiteral("xdpyinfo"), {QStringLiteral("-display"), m_name}, 5000)
                .has_value();
        },
        20000);
    if (!ready)
        *error = QStringLiteral("display %1 never answered xdpyinfo").arg(m_name);
    return ready;
}

QProcessEnvironment VirtualDisplay::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Takes the place of an inherited DISPLAY, so clients go to this server and not to the
    // caller's screen.
    environment.insert(QStringLiteral("DISPLAY"), m_name);
    return environment;
}

// An empty array means that the client succeeded without output; nullopt means that it did not
// start, crashed, returned non-zero or was stopped.
std::optional<QByteArray>
VirtualDisplay::runClient(const QString &program, const QStringList &arguments, int timeoutMs,
                          const std::function<bool()> &stillWorthWaiting) const
{
    QProcess client;
    client.setProcessEnvironment(environment());
    client.start(program, arguments);
    if (!client.waitForStarted(timeoutMs))
        return std::nullopt;
    // Counted from after the start, so a call can last nearly twice timeoutMs.
    QDeadlineTimer deadline(timeoutMs);
    // The state is asked first because waitForFinished() also returns false for a process that has
    // already ended. Its 100 ms slices set how often stillWorthWaiting is consulted.
    while (client.state() != QProcess::NotRunning && !client.waitForFinished(100)) {
        if (deadline.hasExpired() || (stillWorthWaiting && !stillWorthWaiting())) {
            client.kill();
            // Lets the killed process be gone before its QProcess is destroyed.
            client.waitForFinished();
            return std::nullopt;
        }
    }
    if (client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0)
        return std::nullopt;
    return client.readAllStandardOutput();
}

std::optional<QString> VirtualDisplay::xdotool(const QStringList &arguments, int timeoutMs,
                                               const std::function<bool()> &stillWorthWaiting) const
{
    const std::optional<QByteArray> output =
        runClient(QStringLiteral("xdotool"), arguments, timeoutMs, stillWorthWaiting);
    if (!output)
        return std::nullopt;
    return QString::fromUtf8(*output);
}

QList<WindowId> VirtualDisplay::visibleWindows(qint64 pid) const
{
    QList<WindowId> windows;
    // A failed search and one without a match both give an empty list, so callers poll instead of
    // telling them apart.
    const std::optional<QString> found =
        xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                 QString::number(pid)});
    for (const QString &line : found.value_or(QString()).split(u'\n', Qt::SkipEmptyParts))
        windows << line.toULongLong();
    return windows;
}

std::optional<QString> VirtualDisplay::windowName(WindowId window) const
{
    std::optional<QString> name =
        xdotool({QStringLiteral("getwindowname"), QString::number(window)});
    // Only the newline that xdotool adds is cut; spaces in the title stay, and an empty title
    // remains distinct from nullopt.
    if (name && name->endsWith(u'\n'))
        name->chop(1);
    return name;
}

QRect VirtualDisplay::geometry(WindowId window) const
{
    const std::optional<QString> shell = xdotool(
        {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window)});
    // Each line has the form WIDTH=834. A missing key reads as 0, so a failed call gives a
    // rectangle of no size.
    QMap<QString, int> values;
    for (const QString &line : shell.value_or(QString()).split(u'\n', Qt::SkipEmptyParts))
        values.insert(line.section(u'=', 0, 0), line.section(u'=', 1).toInt());
    return {values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
            values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT"))};
}

QImage VirtualDisplay::screenshot(WindowId window) const
{
    const std::optional<QByteArray> png = runClient(
        QStringLiteral("import"),
        {QStringLiteral("-window"), QString::number(window), QStringLiteral("png:-")}, 10000);
    QImage image;
    if (png)
        image.loadFromData(*png, "PNG");
    // One pixel format for all pictures, whatever the PNG held, so they can be compared. A null
    // image stays null.
    return image.convertToFormat(QImage::Format_RGB32);
}

std::optional<QString> VirtualDisplay::property(WindowId window, const QString &name) const
{
    const std::optional<QByteArray> output = runClient(
        QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), name}, 10000);
    if (!output)
        return std::nullopt;
    return QString::fromUtf8(*output).trimmed();
}

void VirtualDisplay::click(WindowId window, QPoint position, int button, int repeat) const
{
    // Move and click travel in one command, so no other call can shift the pointer between them.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
             QString::number(position.x()), QString::number(position.y()), QStringLiteral("click"),
             QStringLiteral("--repeat"), QString::number(repeat), QString::number(button)});
}

void VirtualDisplay::keys(WindowId window, const QStringList &keys) const
{
    // windowfocus precedes key in one command chain, so the focus is requested before the first
    // key goes out.
    QStringList arguments;
    if (window != 0)
        arguments << QStringLiteral("windowfocus") << QString::number(window);
    xdotool(arguments << QStringLiteral("key") << keys);
}

void VirtualDisplay::type(WindowId window, const QString &text) const
{
    // The text comes last, because xdotool's type takes the arguments after it as text.
    xdotool({QStringLiteral("windowfocus"), QString::number(window), QStringLiteral("type"), text});
}
