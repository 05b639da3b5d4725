// Built with AVX2 enabled and chosen at run time where the processor has it.
#include "pages/blockkernel.h"

BlockRun countBlocksAvx2(TextEncoding encoding, const uchar *s, qsizetype size, ScanState &state,
                         qint64 threshold)
{
    return countWithKernel(encoding, s, size, state, threshold);
}
