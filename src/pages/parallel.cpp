#include "pages/parallel.h"

#include <atomic>
#include <exception>
#include <thread>
#include <vector>

qsizetype runParts(qsizetype count, const std::function<bool(qsizetype)> &work)
{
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
