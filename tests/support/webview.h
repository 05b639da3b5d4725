#pragma once

// Reading back what a real engine view shows: tests run scripts in the page and wait for the
// answer, never sleeping for it.

#include <QElapsedTimer>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>

inline QWebEngineView *engineOf(QWidget *viewWindow)
{
    return qobject_cast<QWebEngineView *>(viewWindow);
}

// Runs script in the view's page and returns its result (an invalid QVariant on time-out). A
// script that is never answered (its renderer died) is answered when the page goes, so the
// answer goes to a place that outlives the wait.
inline QVariant evalJs(QWidget *viewWindow, const QString &script, int timeoutMs = 15000)
{
    struct Answer
    {
        QVariant value;
        bool given = false;
    };
    const auto answer = std::make_shared<Answer>();
    engineOf(viewWindow)->page()->runJavaScript(script, [answer](const QVariant &value) {
        answer->value = value;
        answer->given = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!answer->given && clock.elapsed() < timeoutMs)
        QTest::qWait(10);
    return answer->value;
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
