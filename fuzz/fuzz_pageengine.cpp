#include "fuzzcheck.h"
#include "pages/pagereading.h"
#include "pages/referencetext.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <limits>

namespace {

// Chunk sizes that put the edges of reads inside blocks, pairs and the 64 KiB window.
constexpr qsizetype kChunks[] = {1, 2, 3, 4, 7, 63, 64, 65, 66, 67, 128, 1000, 4096, 65535, 65536};

// Built a second time as fuzz_pagewindow, which repeats each input past the 64 KiB window so
// that small inputs reach its edge. Such files are slow to check against the reference, so they
// have a target of their own, and are read in chunks of 63 bytes or more.
constexpr bool kPastWindow = KAVRIN_FUZZ_PAST_WINDOW;
constexpr qsizetype kWindow = 64 * 1024;
constexpr qsizetype kLongFileChunk = 63;

const QString &novelPath()
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("novel.txt"));
    return path;
}

qint32 wordsPerPageOf(FuzzedDataProvider &input)
{
    const uint8_t choice = input.ConsumeIntegral<uint8_t>();
    if (choice < 240)
        return qint32(choice) - 16;
    return input.ConsumeIntegral<qint32>();
}

// Mostly a page near the text, now and then any number at all.
qint32 pageOf(uint8_t choice, qint32 anyPage, qint32 pageCount)
{
    if (choice >= 250)
        return anyPage;
    return qint32(choice % (qint64(pageCount) + 3)) - 1;
}

void compare(const QByteArray &file, const QString &text, qint32 page, qint32 wordsPerPage,
             qsizetype chunk, qsizetype counter, const QList<qint64> &edges)
{
    const ReferencePage expected = referencePage(text, page, wordsPerPage);
    const TextPage loaded = loadPage(novelPath(), page, wordsPerPage,
                                     {.chunkBytes = chunk,
                                      .counter = blockCounters().at(counter),
                                      .maxParts = 1,
                                      .partEdges = edges,
                                      .streamBytes = kStreamBytes});
    if (loaded.length == expected.length && loaded.pageCount == expected.pageCount &&
        loaded.text == expected.text)
        return;
    fuzzFailure(QStringLiteral("%1 bytes, page %2 of %3 units, chunk %4, counter %11, %12 part "
                               "edges: length %5/%6, pages %7/%8, text %9/%10 (engine/reference)")
                    .arg(file.size())
                    .arg(page)
                    .arg(wordsPerPage)
                    .arg(chunk)
                    .arg(loaded.length)
                    .arg(expected.length)
                    .arg(loaded.pageCount)
                    .arg(expected.pageCount)
                    .arg(shown(loaded.text.left(40)), shown(expected.text.left(40)))
                    .arg(counter)
                    .arg(edges.size()));
}

} // namespace

// The choices come from the end of the input, the file's bytes are what remains before them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const qint32 wordsPerPage = wordsPerPageOf(input);
    qsizetype chunk = kChunks[input.ConsumeIntegralInRange<size_t>(0, std::size(kChunks) - 1)];
    const auto counter = qsizetype(input.ConsumeIntegral<uint8_t>() % blockCounters().size());
    const uint8_t pageChoice = input.ConsumeIntegral<uint8_t>();
    const qint32 anyPage = input.ConsumeIntegral<qint32>();
    // Part edges as fractions of the file, so that they fall anywhere in it.
    QList<uint16_t> fractions(input.ConsumeIntegralInRange<int>(0, 4));
    for (uint16_t &fraction : fractions)
        fraction = input.ConsumeIntegral<uint16_t>();
    const std::vector<uint8_t> rest = input.ConsumeRemainingBytes<uint8_t>();
    QByteArray file(reinterpret_cast<const char *>(rest.data()), qsizetype(rest.size()));
    if (kPastWindow && !file.isEmpty()) {
        file = file.repeated((kWindow + 3 * file.size() - 1) / file.size());
        chunk = qMax(chunk, kLongFileChunk);
    }

    QFile out(novelPath());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(file) != file.size())
        fuzzFailure(QStringLiteral("cannot write the novel"));
    out.close();

    QList<qint64> edges;
    for (const uint16_t fraction : fractions)
        edges.append(qint64(file.size()) * fraction / 65536);
    const QString text = referenceText(file);
    const qint32 pageCount = referencePage(text, 1, wordsPerPage).pageCount;
    const qint32 chosen = pageOf(pageChoice, anyPage, pageCount);
    const QList<qint32> asked = kPastWindow ? QList<qint32>{pageCount, chosen}
                                            : QList<qint32>{1, pageCount, pageCount + 1, chosen};
    for (const qint32 page : asked)
        compare(file, text, page, wordsPerPage, chunk, counter, edges);
    return 0;
}
