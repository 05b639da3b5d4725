#pragma once

#include <QtGlobal>
#include <optional>

// A held key repeats faster than a slow page turn runs, and the repeats wait in the queue:
// those made before the last turn ended are dropped, so pages stop within one turn of the
// release. A fresh press always passes.
class HeldKeys final
{
public:
    // pressedAt is the event's time stamp and now the steady clock, both in milliseconds.
    bool admits(bool autoRepeat, quint64 pressedAt, qint64 now);
    void turnEnded(qint64 now) { m_lastTurnEnd = now; }

    static qint64 steadyNow();

private:
    // Time stamps run on the window system's clock: the smallest gap seen between a press
    // and its arrival maps them onto ours.
    std::optional<qint64> m_clockOffset;
    std::optional<qint64> m_lastTurnEnd;
};
