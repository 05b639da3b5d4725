#pragma once

#include <QtGlobal>
#include <functional>

// Runs work(0) ... work(count - 1) spread over the processors, in rising order of index as
// threads come free; returns when all are done.
void runParallel(qsizetype count, const std::function<void(qsizetype index)> &work);
