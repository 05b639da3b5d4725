#pragma once

#include <QtGlobal>
#include <atomic>
#include <functional>

// Runs work(0) ... work(count - 1) spread over the processors, in rising order of index as
// threads come free, and returns when all are done. Each part is a stretch of one text, and
// work returns false when the text ends in its part: the parts after the first such one are
// void, and so is what they throw. Returns the index of that part, or count when none ended.
// A part before it that threw has its exception rethrown here, that of the lowest index.
qsizetype runParts(qsizetype count, const std::function<bool(qsizetype index)> &work);

// The lowest part known to hold the text's end, told by the parts as soon as they know it, so
// that the parts after it give up early.
class TextEnd final
{
public:
    explicit TextEnd(qsizetype count) : m_part(count) {}

    void foundIn(qsizetype part);
    bool foundBefore(qsizetype part) const { return m_part.load(std::memory_order_relaxed) < part; }

private:
    std::atomic<qsizetype> m_part;
};
