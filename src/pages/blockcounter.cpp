#include "pages/blockkernel.h"

#if defined(KAVRIN_AVX2_COUNTER)
// blockcounteravx2.cpp: this file's kernel built for AVX2.
BlockRun countBlocksAvx2(TextEncoding encoding, const uchar *s, qsizetype size, ScanState &state,
                         qint64 threshold);
#endif

namespace {

// Processors without AVX2 may still count bits in one instruction. The choice runs before the
// thread sanitizer is set up, so its build goes without it.
#if defined(__x86_64__) && defined(__has_attribute) && !defined(__SANITIZE_THREAD__)
#if __has_attribute(target_clones)
__attribute__((target_clones("popcnt", "default")))
#endif
#endif
BlockRun
countBlocksBaseline(TextEncoding encoding, const uchar *s, qsizetype size, ScanState &state,
                    qint64 threshold)
{
    return countWithKernel(encoding, s, size, state, threshold);
}

} // namespace

const QList<BlockCounter> &blockCounters()
{
    static const QList<BlockCounter> counters = [] {
        QList<BlockCounter> usable;
#if defined(KAVRIN_AVX2_COUNTER)
        if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
            __builtin_cpu_supports("popcnt"))
            usable.append(countBlocksAvx2);
#endif
        usable.append(countBlocksBaseline);
        return usable;
    }();
    return counters;
}

BlockRun countBlocks(TextEncoding encoding, const uchar *s, qsizetype size, ScanState &state,
                     qint64 threshold)
{
    static const BlockCounter fastest = blockCounters().front();
    return fastest(encoding, s, size, state, threshold);
}
