#pragma once

// Reading back what a real engine view shows: tests run scripts in the page and wait for the
// answer, never sleeping for it.

#include <QElapsedTimer>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

inline QWebEngineView *engineOf(QWidget *viewWindow)
{
    return qobject_cast<QWebEngineView *>(viewWindow);
}

// Runs script in the view's page and returns its result (an invalid QVariant on time-out).
inline QVariant evalJs(QWidget *viewWindow, const QString &script, int timeoutMs = 15000)
{
    QVariant result;
    bool answered = false;
    engineOf(viewWindow)->page()->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        answered = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!answered && clock.elapsed() < timeoutMs)
        QTest::qWait(10);
    return result;
}

// Waits until script yields expected in the view; returns the last value seen.
inline QVariant waitForJs(QWidget *viewWindow, const QString &script, const QVariant &expected,
                          int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    QVariant value;
    do {
        value = evalJs(viewWindow, script, timeoutMs);
        if (value == expected)
            return value;
        QTest::qWait(20);
    } while (clock.elapsed() < timeoutMs);
    return value;
}
