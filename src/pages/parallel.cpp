#include "pages/parallel.h"

#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// The parts' threads allocate large blocks (a piece's bytes, its chapters) that outlive them.
// glibc raises its mmap threshold at the first such block freed and puts the later ones in the
// threads' arenas, which malloc_trim does not shrink: held at glibc's default, the threshold
// keeps them mapped on their own, and freeing them gives the memory back.
void keepLargeBlocksMapped()
{
#ifdef __GLIBC__
    static const bool held = mallopt(M_MMAP_THRESHOLD, 128 * 1024) == 1;
    Q_UNUSED(held);
#endif
}

} // namespace

qsizetype runParts(qsizetype count, const std::function<bool(qsizetype)> &work)
{
    keepLargeBlocksMapped();
    // One slot a part, each written by the thread that runs it alone.
    std::vector<std::exception_ptr> errors(static_cast<size_t>(count));
    std::vector<char> goesOn(static_cast<size_t>(count), false);
    const qsizetype threads = qMin<qsizetype>(count, qMax(1u, std::thread::hardware_concurrency()));
    std::atomic<qsizetype> next = 0;
    const auto run = [&] {
        for (qsizetype index; (index = next++) < count;) {
            try {
                goesOn[size_t(index)] = work(index);
            } catch (...) {
                errors[size_t(index)] = std::current_exception();
            }
        }
    };
    std::vector<std::thread> helpers;
    for (qsizetype helper = 1; helper < threads; ++helper)
        helpers.emplace_back(run);
    run();
    for (std::thread &helper : helpers)
        helper.join();
    for (qsizetype index = 0; index < count; ++index) {
        if (errors[size_t(index)])
            std::rethrow_exception(errors[size_t(index)]);
        if (!goesOn[size_t(index)])
            return index;
    }
    return count;
}

void TextEnd::foundIn(qsizetype part)
{
    qsizetype known = m_part.load();
    while (part < known && !m_part.compare_exchange_weak(known, part)) {
    }
}
