#include "pages/parallel.h"

#include <atomic>
#include <thread>
#include <vector>

void runParallel(qsizetype count, const std::function<void(qsizetype)> &work)
{
    const qsizetype threads = qMin<qsizetype>(count, qMax(1u, std::thread::hardware_concurrency()));
    std::atomic<qsizetype> next = 0;
    const auto run = [&] {
        for (qsizetype index; (index = next++) < count;)
            work(index);
    };
    std::vector<std::thread> helpers;
    for (qsizetype helper = 1; helper < threads; ++helper)
        helpers.emplace_back(run);
    run();
    for (std::thread &helper : helpers)
        helper.join();
}
