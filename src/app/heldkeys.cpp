/*
 * Maps each key press onto the steady clock and compares it with the end of the last page turn.
 */
#include "app/heldkeys.h"

#include <chrono>

bool HeldKeys::admits(bool autoRepeat, quint64 pressedAt, qint64 now)
{
    const qint64 gap = now - qint64(pressedAt);
    if (!m_clockOffset || gap < *m_clockOffset)
        m_clockOffset = gap;
    if (!autoRepeat || !m_lastTurnEnd)
        return true;
    // With an offset of 1000 and a turn ended at 5000, a repeat stamped 3990 maps to 4990 and is
    // dropped.
    return qint64(pressedAt) + *m_clockOffset >= *m_lastTurnEnd;
}

qint64 HeldKeys::steadyNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
