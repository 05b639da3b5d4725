#include "pages/pageengine.h"

#include "pages/filecuts.h"
#include "pages/pageindex.h"
#include "pages/pagereading.h"
#include "pages/parallel.h"
#include "pages/textpass.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

namespace {

struct Counted
{
    qint64 length;
    QString text;
    PageIndex index;
};

// Where the file is cut into parts of about equal size, unless the options name the places.
QList<qint64> partEdges(const OpenFile &file, const PassOptions &options)
{
    QList<qint64> edges = options.partEdges;
    if (edges.isEmpty()) {
        const int most = options.maxParts > 0 ? options.maxParts
                                              : int(qMax(1U, std::thread::hardware_concurrency()));
        const qint64 parts = qBound<qint64>(1, file.size() / kMinPartBytes, qint64(most));
        for (qint64 part = 1; part < parts; ++part)
            edges.append(file.size() / parts * part);
    }
    std::sort(edges.begin(), edges.end());
    return edges;
}

QList<Checkpoint> partStarts(const OpenFile &file, const QList<qint64> &edges, const FileText &text)
{
    QList<Checkpoint> starts = {{text.start, {}}};
    for (const qint64 edge : edges) {
        if (edge <= starts.back().offset)
            continue;
        // A part starts at the cut; an edge with none near it cuts nothing. Some text lies
        // before the part, which matters only for the CR LF that the text's end adds when its
        // last line has none.
        if (const std::optional<FileCut> cut = findCut(file, edge, kNever, text.encoding))
            starts.append({cut->offset, {1, cut->before}});
    }
    return starts;
}

// The whole file in one pass, which counts the text and keeps the page on the way.
Counted countInOnePass(const OpenFile &file, qint64 start, qint64 end, const PassOptions &options)
{
    ChunkReader reader(file, 0, file.stream() ? options.streamBytes : kNever, options.chunkBytes);
    TextPass pass(start, end, options.counter, options.encoding);
    QList<Checkpoint> checkpoints;
    pass.keepCheckpoints(&checkpoints);
    pass.run(reader);
    const qint64 length = pass.state().units;
    return {length, pass.takePageText(), {pass.encoding(), length, checkpoints}};
}

// The page [start, end) read from a point before it, in a text that goes on past start.
QString readPageFrom(const OpenFile &file, TextEncoding encoding, const Checkpoint &from,
                     qint64 start, qint64 end, const PassOptions &options)
{
    ChunkReader reader(file, from.offset, kNever, options.chunkBytes);
    TextPass pass(start, end, options.counter, encoding, from.state);
    pass.stopAtPageEnd();
    pass.run(reader);
    return pass.takePageText();
}

// The page read from the last point of the index at or before its start.
QString readIndexedPage(const OpenFile &file, const PageIndex &index, qint64 start, qint64 end,
                        const PassOptions &options)
{
    if (start >= index.length)
        return {};
    const auto after = std::upper_bound(
        index.checkpoints.cbegin(), index.checkpoints.cend(), start,
        [](qint64 units, const Checkpoint &point) { return units < point.state.units; });
    return readPageFrom(file, index.encoding, *std::prev(after), start, end, options);
}

struct PartCount
{
    ScanState end;
    QList<Checkpoint> checkpoints;
};

// Each part counted on a thread of its own from its start, then joined in order up to the
// part where the text ends; the page is then read from the last point noted before it.
Counted countInParts(const OpenFile &file, const QList<Checkpoint> &starts, TextEncoding encoding,
                     qint64 start, qint64 end, const PassOptions &options)
{
    const qsizetype parts = starts.size();
    // One slot a thread, each written by its own thread alone.
    std::vector<PartCount> counts(static_cast<size_t>(parts));
    TextEnd textEnd(parts);
    const auto countPart = [&](qsizetype part) {
        PartCount &count = counts[size_t(part)];
        const qint64 to = part + 1 < parts ? starts[part + 1].offset : kNever;
        ChunkReader reader(file, starts[part].offset, to, options.chunkBytes);
        TextPass pass(kNever, kNever, options.counter, encoding, starts[part].state);
        pass.keepCheckpoints(&count.checkpoints);
        pass.giveUpWhen([&] { return textEnd.foundBefore(part); });
        pass.run(reader);
        count.end = pass.state();
        if (pass.ended())
            textEnd.foundIn(part);
        return !pass.ended();
    };
    const qsizetype lastPart = qMin(runParts(parts, countPart), parts - 1);

    PageIndex index{encoding, 0, {}};
    for (qsizetype part = 0; part <= lastPart; ++part) {
        const PartCount &count = counts[size_t(part)];
        const qint64 shift = index.length - starts[part].state.units;
        for (Checkpoint point : count.checkpoints) {
            point.state.units += shift;
            index.checkpoints.append(point);
        }
        index.length = count.end.units + shift;
    }
    QString text = readIndexedPage(file, index, start, end, options);
    return {index.length, std::move(text), std::move(index)};
}

// The index as a book's index keeps it, its points kIndexPointBytes apart.
PageIndex sparse(PageIndex index)
{
    QList<Checkpoint> kept;
    for (const Checkpoint &point : std::as_const(index.checkpoints)) {
        if (kept.isEmpty() || point.offset >= kept.back().offset + kIndexPointBytes)
            kept.append(point);
    }
    index.checkpoints = std::move(kept);
    return index;
}

} // namespace

qint64 pageStart(qint32 page, qint32 wordsPerPage)
{
    return qint64(qMax(page, 1) - 1) * pageUnits(wordsPerPage);
}

qint32 pageOf(qint64 offset, qint32 wordsPerPage)
{
    return qint32(
        qMin<qint64>(offset / pageUnits(wordsPerPage) + 1, std::numeric_limits<qint32>::max()));
}

TextPage loadPage(const QString &path, qint32 page, qint32 wordsPerPage, TextEncoding encoding)
{
    PassOptions options;
    options.encoding = encoding;
    options.index = &BookIndexCache::shared();
    return loadPage(path, page, wordsPerPage, options);
}

TextPage loadPage(const QString &path, qint32 page, qint32 wordsPerPage, qsizetype chunkBytes,
                  BlockCounter counter)
{
    return loadPage(path, page, wordsPerPage,
                    PassOptions{.chunkBytes = chunkBytes,
                                .counter = counter,
                                .maxParts = 1,
                                .partEdges = {},
                                .streamBytes = kStreamBytes});
}

TextPage loadPage(const QString &path, qint32 page, qint32 wordsPerPage, const PassOptions &options)
{
    const qint64 start = pageStart(page, wordsPerPage);
    const qint64 end = start + pageUnits(wordsPerPage);
    const OpenFile file(path);
    // What is no regular file is read as it comes, every time.
    BookIndexCache *const cache = file.stream() ? nullptr : options.index;
    const std::optional<BookIndex> known =
        cache ? cache->find(path, options.encoding, file) : std::nullopt;
    if (known && known->pages) {
        const qint64 length = known->pages->length;
        return {length, pageOf(length, wordsPerPage),
                readIndexedPage(file, *known->pages, start, end, options)};
    }
    const QList<qint64> edges = file.stream() ? QList<qint64>() : partEdges(file, options);
    QList<Checkpoint> starts;
    FileText text{options.encoding, 0};
    if (!edges.isEmpty()) {
        text = decideEncoding(file, options.chunkBytes, options.counter, options.encoding);
        starts = partStarts(file, edges, text);
    }
    Counted counted = starts.size() > 1
                          ? countInParts(file, starts, text.encoding, start, end, options)
                          : countInOnePass(file, start, end, options);
    const TextPage shown{counted.length, pageOf(counted.length, wordsPerPage), counted.text};
    if (cache)
        cache->keep(path, options.encoding, file.stamp(), sparse(std::move(counted.index)));
    return shown;
}
