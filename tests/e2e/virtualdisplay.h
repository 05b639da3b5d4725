#pragma once

#include "e2e/guardedprocess.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>

using WindowId = qulonglong;

// An Xvfb server of its own and the X clients that drive and watch it: xdotool for input and
// window queries, ImageMagick's import for screenshots.
class VirtualDisplay final
{
public:
    bool start(QString *error, QSize screen = QSize(1280, 1024));
    const QString &name() const { return m_name; }
    // The caller's environment with DISPLAY pointing here.
    QProcessEnvironment environment() const;

    // Runs xdotool to its end; its output, or nothing when it failed, ran past the time-out or
    // was given up because stillWorthWaiting turned false.
    std::optional<QString> xdotool(const QStringList &arguments, int timeoutMs = 10000,
                                   const std::function<bool()> &stillWorthWaiting = {}) const;
    QList<WindowId> visibleWindows(qint64 pid) const;
    std::optional<QString> windowName(WindowId window) const;
    // In screen coordinates; empty when the window is gone.
    QRect geometry(WindowId window) const;
    QImage screenshot(WindowId window) const;
    // xprop's report of one property of the window ("WM_CLASS(STRING) = ..."), or nothing.
    std::optional<QString> property(WindowId window, const QString &name) const;

    void click(WindowId window, QPoint position, int button = 1, int repeat = 1) const;
    // Focuses the window, then presses each key (xdotool names: "Right", "ctrl+a"); with no
    // window the keys go wherever the keyboard is, as into an open popup that grabbed it.
    void keys(WindowId window, const QStringList &keys) const;
    void type(WindowId window, const QString &text) const;

private:
    std::optional<QByteArray> runClient(const QString &program, const QStringList &arguments,
                                        int timeoutMs,
                                        const std::function<bool()> &stillWorthWaiting = {}) const;

    GuardedProcess m_server;
    QString m_name;
};
