// The page pipeline (file to composed document) against a single-threaded chunked read and
// against iconv, on every core and on 1, 2 and 4, the counting loop alone over bytes in the
// cache, the peak memory growth, chapters and search, a turn read from the book's index (with
// the book in the page cache and out of it), the pass by the number of parts on small books,
// and whether each target is met. Usage: bench_pagepipeline [benchmark options] [directory
// keeping the novels]; a 4 GB novel there (bench/run writes one where the disk has room) gets
// its row too.
#include "novelwriter.h"
#include "pages/chapterlist.h"
#include "pages/pageindex.h"
#include "pages/pagereading.h"
#include "pages/pagetemplate.h"
#include "pages/scriptconversion.h"
#include "pages/textcursor.h"
#include "pages/textsearch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iconv.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Novel
{
    std::string label;
    QString path;
    NovelEncoding encoding;
    qint64 megabytes;
    qint32 lastPage;
};

constexpr qint32 kWordsPerPage = 6000;
// The core counts measured beside all of them.
constexpr int kFewerCores[] = {1, 2, 4};
// The targets: against a read and iconv from this size on; peak growth beyond the threads'
// own buffers (a chunk buffer, the decision window and a touched stack each).
constexpr qint64 kTargetFromMegabytes = 300;
constexpr double kReadTarget = 1.0;
constexpr double kIconvTarget = 0.05;
constexpr qint64 kGrowthTargetKiB = 4096;
constexpr qint64 kThreadAllowanceKiB = 256;
// Time per byte at the larger size against the smaller, where the pass is linear.
constexpr double kLinearTarget = 1.25;
// Turns go to this many pages spread over the book.
constexpr qint32 kSpreadPages = 16;
// The pass with the engine's number of parts against the fastest number measured.
constexpr double kPartsTarget = 1.25;
constexpr qint64 kSwitchMegabytes[] = {1, 2, 3, 4, 6, 8, 10, 16, 32};
// The novel that bench/run writes where the disk has room.
constexpr qint64 kLargeMegabytes = 4000;

int allCores()
{
    return int(qMax(1U, std::thread::hardware_concurrency()));
}

// Chapters and a search end to end within this many page turns; the phrase is one the novels
// lack, so the search runs from the first page to the end and wraps.
constexpr double kFindTarget = 3.0;
const QString kAbsentPhrase = QStringLiteral("不存在的句子");

const RenderSettings &settings()
{
    static const RenderSettings defaults{
        QStringLiteral("#000000"),
        QStringLiteral("#e5eaef"),
        QStringLiteral("background-image:url(file:///opt/kavrin/BGImage/)"),
        QStringLiteral("200%"),
        QStringLiteral("14px"),
        QStringLiteral("30"),
        QStringLiteral("500px")};
    return defaults;
}

qsizetype showPage(const Novel &novel, qint32 page, int cores = 0, BookIndexCache *index = nullptr)
{
    PassOptions options;
    options.maxParts = cores;
    options.index = index;
    const TextPage text = loadPage(novel.path, page, kWordsPerPage, options);
    return composeDocument(settings(), text.text).size();
}

// The book's index, made once its file's last change lies behind the file clock's step (a
// novel just written would be read afresh at every turn until then).
std::shared_ptr<BookIndexCache> settledIndex(const Novel &novel)
{
    while (!OpenFile(novel.path).stamp().settled())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto index = std::make_shared<BookIndexCache>();
    showPage(novel, 1, 0, index.get());
    return index;
}

void dropFromPageCache(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// The pieces, as chapters and search cut them, of a stretch in the middle of the novel: the
// L3 cache holds it, yet it is far too long for the branch predictor to learn it by heart.
TextPiece middleStretch(const QString &path)
{
    constexpr qsizetype kPieces = 16;
    const QList<TextPiece> pieces = TextBytes(path).pieces();
    const qsizetype first = qMax<qsizetype>(0, pieces.size() / 2 - kPieces / 2);
    const qsizetype last = qMin(pieces.size(), first + kPieces) - 1;
    return {pieces[first].begin, pieces[last].end, pieces[first].tail};
}

// That stretch read once and then counted by the pass's own loop at every call: the loop's
// speed on one core without the cost of bringing the bytes in.
std::function<qint64()> countInCache(const QString &path)
{
    const TextBytes text(path);
    const TextPiece stretch = middleStretch(path);
    const auto bytes = std::make_shared<QByteArray>();
    const TextView view = text.read(stretch.begin, stretch.end, *bytes);
    return [bytes, view, stretch] {
        TextCursor cursor = pieceStart(stretch);
        advance(view, cursor, view.end(), kNever);
        return cursor.state.units;
    };
}

qint64 readInChunks(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw std::runtime_error(qPrintable(file.errorString()));
    QByteArray buffer(kReadChunkBytes, Qt::Uninitialized);
    qint64 total = 0;
    for (qint64 read; (read = file.read(buffer.data(), buffer.size())) > 0;)
        total += read;
    return total;
}

// The whole file through one converter, chunk by chunk, a sequence cut by a chunk's end
// carried to the next; returns the UTF-16 units made.
qint64 convertWithIconv(const QString &path, NovelEncoding encoding)
{
    const std::unique_ptr<std::remove_pointer_t<iconv_t>, int (*)(iconv_t)> converter(
        iconv_open("UTF-16LE", codecName(encoding)), iconv_close);
    if (converter.get() == iconv_t(-1))
        throw std::runtime_error("iconv_open failed");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw std::runtime_error(qPrintable(file.errorString()));
    QByteArray input(kReadChunkBytes + 16, Qt::Uninitialized);
    QByteArray output(2 * input.size(), Qt::Uninitialized);
    size_t pending = 0;
    qint64 units = 0;
    for (qint64 read; (read = file.read(input.data() + pending, kReadChunkBytes)) > 0;) {
        char *in = input.data();
        size_t inLeft = pending + size_t(read);
        while (inLeft > 0) {
            char *out = output.data();
            size_t outLeft = size_t(output.size());
            const size_t result = iconv(converter.get(), &in, &inLeft, &out, &outLeft);
            units += (output.size() - qsizetype(outLeft)) / 2;
            if (result != size_t(-1) || errno == E2BIG)
                continue;
            if (errno == EINVAL)
                break;
            ++in;
            --inLeft;
        }
        std::memmove(input.data(), in, inLeft);
        pending = inLeft;
    }
    return units;
}

qint64 statusKiB(const char *key)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key, 0) == 0)
            return std::stoll(line.substr(std::strlen(key)));
    }
    return -1;
}

// Resident memory added at the peak of `work`; the kernel's peak mark is reset first.
qint64 peakGrowthKiB(const std::function<void()> &work)
{
    std::ofstream("/proc/self/clear_refs") << "5";
    const qint64 before = statusKiB("VmRSS:");
    work();
    return statusKiB("VmHWM:") - before;
}

// Keeps the fastest repetition of each benchmark: on a shared machine the others are the
// ones that other work slowed down.
class CollectingReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            const auto [entry, added] =
                m_milliseconds.try_emplace(run.run_name.function_name, run.GetAdjustedRealTime());
            if (!added)
                entry->second = std::min(entry->second, run.GetAdjustedRealTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double milliseconds(const std::string &name) const
    {
        const auto found = m_milliseconds.find(name);
        return found == m_milliseconds.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, double> m_milliseconds;
};

Novel preparedNovel(const QString &directory, NovelEncoding encoding, qint64 megabytes)
{
    const QString path = QDir(directory).filePath(novelFileName(encoding, megabytes));
    if (QFileInfo(path).size() != megabytes * 1000 * 1000) {
        ::sync();
        std::printf("writing %s\n", qPrintable(path));
        writeNovel(path, encoding, megabytes * 1000 * 1000);
    }
    const std::string label =
        std::string(codecName(encoding)) + " " + std::to_string(megabytes) + "MB";
    return {label, path, encoding, megabytes, loadPage(path, 1, kWordsPerPage).pageCount};
}

void registerBenchmarks(const Novel &novel)
{
    const auto add = [&](const std::string &what, std::function<qint64()> work) {
        benchmark::RegisterBenchmark((novel.label + "/" + what).c_str(),
                                     [work](benchmark::State &state) {
                                         for (auto _ : state)
                                             benchmark::DoNotOptimize(work());
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(3);
    };
    add("read", [novel] { return readInChunks(novel.path); });
    add("count in cache", countInCache(novel.path));
    add("iconv", [novel] { return convertWithIconv(novel.path, novel.encoding); });
    add("page 1", [novel] { return qint64(showPage(novel, 1)); });
    add("last page", [novel] { return qint64(showPage(novel, novel.lastPage)); });
    for (const int cores : kFewerCores) {
        add("last page, " + std::to_string(cores) + " cores",
            [novel, cores] { return qint64(showPage(novel, novel.lastPage, cores)); });
    }
    // Turns to pages spread over the book, each as far from the point before it as it falls.
    const std::shared_ptr<BookIndexCache> index = settledIndex(novel);
    const auto spreadPage = [novel, turns = std::make_shared<qint32>(0)] {
        return qint32(qint64(novel.lastPage) * (++*turns % kSpreadPages) / kSpreadPages + 1);
    };
    add("turn", [novel, index, spreadPage] {
        return qint64(showPage(novel, spreadPage(), 0, index.get()));
    });
    benchmark::RegisterBenchmark((novel.label + "/cold turn").c_str(),
                                 [novel, index, spreadPage](benchmark::State &state) {
                                     for (auto _ : state) {
                                         state.PauseTiming();
                                         dropFromPageCache(novel.path);
                                         state.ResumeTiming();
                                         benchmark::DoNotOptimize(
                                             showPage(novel, spreadPage(), 0, index.get()));
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(20)
        ->Repetitions(3);
    add("chapters", [novel] { return qint64(listChapterTable(novel.path).size()); });
    add("search", [novel] {
        return findText(novel.path, kAbsentPhrase, 0, SearchDirection::Forward, kWordsPerPage)
            .start;
    });
}

// A page as the reader shows it in the other script, converted once it is cut.
void registerConversion(const Novel &novel)
{
    const QString page = loadPage(novel.path, 2, kWordsPerPage).text;
    benchmark::RegisterBenchmark("convert a page of 6000 characters, s2t",
                                 [page](benchmark::State &state) {
                                     for (auto _ : state) {
                                         benchmark::DoNotOptimize(
                                             convertScript(page, ScriptConversion::ToTraditional));
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(3);
}

// The query a^5000 b a^4999 against 20 MB of a: every place matches all of it but one letter.
void registerWorstCaseSearch(const QString &directory)
{
    const QString path = QDir(directory).filePath(QStringLiteral("worst-case-20MB.txt"));
    constexpr qint64 kBytes = 20 << 20;
    if (QFileInfo(path).size() != kBytes) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(kBytes, 'a')) != kBytes)
            throw std::runtime_error(qPrintable(file.errorString()));
    }
    const QString query = QString(5000, u'a') + u'b' + QString(4999, u'a');
    benchmark::RegisterBenchmark(
        "worst-case query, 20 MB/search",
        [path, query](benchmark::State &state) {
            for (auto _ : state) {
                benchmark::DoNotOptimize(
                    findText(path, query, 0, SearchDirection::Forward, kWordsPerPage).found);
            }
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(3);
}

const char *verdict(bool met)
{
    return met ? "met" : "NOT MET";
}

// A turn read from the book's index, the book in the page cache and out of it, and what the
// index keeps; the turn from the key to the page on screen, with its targets, is
// bench_startup's.
void printTurns(const QList<Novel> &novels, const CollectingReporter &reporter)
{
    const auto ms = [&](const Novel &novel, const std::string &what) {
        return reporter.milliseconds(novel.label + "/" + what);
    };
    std::printf("\na turn read from the book's index, to pages spread over the book:\n");
    for (const Novel &novel : novels) {
        PassOptions options;
        BookIndexCache index;
        options.index = &index;
        loadPage(novel.path, 1, kWordsPerPage, options);
        const std::optional<BookIndex> kept = index.find(novel.path, TextEncoding::Undecided, OpenFile(novel.path));
        const qint64 points = kept && kept->pages ? kept->pages->checkpoints.size() : 0;
        const double kib = double(points * qint64(sizeof(Checkpoint))) / 1024;
        std::printf("  %-12s %.3f ms; out of the page cache %.3f ms; the index %lld points, %.1f "
                    "KiB (%.1f KiB a GB)\n",
                    novel.label.c_str(), ms(novel, "turn"), ms(novel, "cold turn"), points, kib,
                    kib * 1000 / double(novel.megabytes));
    }
}

// The full pass over small books cut into each number of parts, the numbers taken in turn
// round after round, each round starting one further on, so that the machine's other work and
// what one pass leaves in the caches for the next fall on all alike; the fastest of each.
void printPartSwitch(const QString &directory)
{
    const std::vector<int> counts = {1, 2, 4, 8, allCores()};
    std::printf("\nthe full pass by the number of parts, fastest of 41 rounds (ms):\n%-8s", "MB");
    for (const int parts : counts)
        std::printf(" %7d", parts);
    std::printf(" %8s\n", "engine");
    for (const qint64 megabytes : kSwitchMegabytes) {
        const Novel novel = preparedNovel(directory, NovelEncoding::Gbk, megabytes);
        const qint64 size = QFileInfo(novel.path).size();
        std::vector<double> fastest(counts.size() + 1, 1e9);
        for (int round = 0; round < 41; ++round) {
            for (size_t step = 0; step <= counts.size(); ++step) {
                const size_t at = (step + size_t(round)) % (counts.size() + 1);
                // The last is the engine's own choice.
                PassOptions options;
                if (at < counts.size()) {
                    options.maxParts = 1;
                    for (int part = 1; part < counts[at]; ++part)
                        options.partEdges.append(size / counts[at] * part);
                }
                const auto start = std::chrono::steady_clock::now();
                benchmark::DoNotOptimize(loadPage(novel.path, 2, kWordsPerPage, options));
                const std::chrono::duration<double, std::milli> took =
                    std::chrono::steady_clock::now() - start;
                fastest[at] = std::min(fastest[at], took.count());
            }
        }
        std::printf("%-8lld", megabytes);
        for (size_t at = 0; at < counts.size(); ++at)
            std::printf(" %7.2f", fastest[at]);
        const double best = *std::min_element(fastest.begin(), fastest.end() - 1);
        std::printf(" %8.2f  engine <= %.2f x the fastest: %.2f, %s\n", fastest.back(),
                    kPartsTarget, fastest.back() / best,
                    verdict(fastest.back() <= kPartsTarget * best));
    }
}

void printSummary(const QList<Novel> &novels, const CollectingReporter &reporter,
                  const std::map<std::string, qint64> &growth)
{
    const auto ms = [&](const Novel &novel, const std::string &what) {
        return reporter.milliseconds(novel.label + "/" + what);
    };
    std::printf("\n%-12s %8s %9s %8s %8s %10s %9s %10s %9s", "novel", "read ms", "iconv ms",
                "page1 ms", "last ms", "page1/read", "last/read", "page1/iconv", "last/iconv");
    for (const int cores : kFewerCores)
        std::printf(" %7d-core", cores);
    std::printf(" %9s\n", "peak KiB");
    for (const Novel &novel : novels) {
        std::printf(
            "%-12s %8.2f %9.2f %8.2f %8.2f %10.3f %9.3f %10.4f %9.4f", novel.label.c_str(),
            ms(novel, "read"), ms(novel, "iconv"), ms(novel, "page 1"), ms(novel, "last page"),
            ms(novel, "page 1") / ms(novel, "read"), ms(novel, "last page") / ms(novel, "read"),
            ms(novel, "page 1") / ms(novel, "iconv"), ms(novel, "last page") / ms(novel, "iconv"));
        for (const int cores : kFewerCores)
            std::printf(" %9.2f ms", ms(novel, "last page, " + std::to_string(cores) + " cores"));
        std::printf(" %9lld\n", growth.at(novel.label));
    }

    const qint64 growthTarget = kGrowthTargetKiB + allCores() * kThreadAllowanceKiB;
    std::printf("\ntargets on %d cores:\n", allCores());
    for (const Novel &novel : novels) {
        const double slowest = std::max(ms(novel, "page 1"), ms(novel, "last page"));
        if (novel.megabytes >= kTargetFromMegabytes) {
            std::printf("  %-12s pipeline <= %.2f x read: %.3f, %s; <= %.2f x iconv: %.4f, %s\n",
                        novel.label.c_str(), kReadTarget, slowest / ms(novel, "read"),
                        verdict(slowest <= kReadTarget * ms(novel, "read")), kIconvTarget,
                        slowest / ms(novel, "iconv"),
                        verdict(slowest <= kIconvTarget * ms(novel, "iconv")));
        }
        std::printf("  %-12s peak growth <= %lld KiB: %lld KiB, %s\n", novel.label.c_str(),
                    growthTarget, growth.at(novel.label),
                    verdict(growth.at(novel.label) <= growthTarget));
        std::printf("  %-12s one core against a read: %.2f x (copy speed: %s)\n",
                    novel.label.c_str(), ms(novel, "last page, 1 cores") / ms(novel, "read"),
                    verdict(ms(novel, "last page, 1 cores") <= ms(novel, "read")));
        // GB/s from bytes and milliseconds.
        const TextPiece stretch = middleStretch(novel.path);
        const double loop = double(stretch.end - stretch.begin) / ms(novel, "count in cache") / 1e6;
        const double copy = double(QFileInfo(novel.path).size()) / ms(novel, "read") / 1e6;
        std::printf("  %-12s the counting loop alone on one core, bytes in the cache: %.1f GB/s; "
                    "read()'s copy: %.1f GB/s; loop at copy speed: %s\n",
                    novel.label.c_str(), loop, copy, verdict(loop >= copy));
    }
    for (qsizetype small = 0; small < novels.size(); ++small) {
        for (qsizetype large = 0; large < novels.size(); ++large) {
            const Novel &a = novels[small];
            const Novel &b = novels[large];
            if (a.encoding != b.encoding || b.megabytes <= a.megabytes)
                continue;
            const double size = double(b.megabytes) / double(a.megabytes);
            const double time = ms(b, "last page") / ms(a, "last page");
            const double single = ms(b, "last page, 1 cores") / ms(a, "last page, 1 cores");
            std::printf("  %s over %s (size x%.2f): all cores x%.2f, one core x%.2f; linear "
                        "(per byte <= %.2f x): %s\n",
                        b.label.c_str(), a.label.c_str(), size, time, single, kLinearTarget,
                        verdict(time <= kLinearTarget * size && single <= kLinearTarget * size));
        }
    }
    std::printf("  a page of 6000 characters converted to traditional: %.2f ms\n",
                reporter.milliseconds("convert a page of 6000 characters, s2t"));
    for (const Novel &novel : novels) {
        const double turn = ms(novel, "last page");
        std::printf(
            "  %-12s %lld chapters in %.2f ms, %.2f x a page turn; absent phrase searched "
            "in %.2f ms, %.2f x; <= %.0f x: %s\n",
            novel.label.c_str(), qint64(listChapterTable(novel.path).size()), ms(novel, "chapters"),
            ms(novel, "chapters") / turn, ms(novel, "search"), ms(novel, "search") / turn,
            kFindTarget,
            verdict(std::max(ms(novel, "chapters"), ms(novel, "search")) <= kFindTarget * turn));
    }
    printTurns(novels, reporter);
}

} // namespace

int main(int argc, char *argv[])
{
    benchmark::Initialize(&argc, argv);
    QTemporaryDir temporary;
    const QString directory = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    if (directory.isEmpty() || !QDir().mkpath(directory)) {
        std::fprintf(stderr, "no directory for the novels\n");
        return 1;
    }
    try {
        QList<Novel> novels = {preparedNovel(directory, NovelEncoding::Gbk, 10),
                               preparedNovel(directory, NovelEncoding::Gbk, 50),
                               preparedNovel(directory, NovelEncoding::Gbk, 300),
                               preparedNovel(directory, NovelEncoding::Gbk, 1000),
                               preparedNovel(directory, NovelEncoding::Utf8, 300),
                               preparedNovel(directory, NovelEncoding::Utf16Le, 300),
                               preparedNovel(directory, NovelEncoding::Big5, 300)};
        const QString large =
            QDir(directory).filePath(novelFileName(NovelEncoding::Gbk, kLargeMegabytes));
        if (QFileInfo(large).size() == kLargeMegabytes * 1000 * 1000)
            novels.append(preparedNovel(directory, NovelEncoding::Gbk, kLargeMegabytes));
        else
            std::printf("no %lld MB novel in %s: its row is left out\n", kLargeMegabytes,
                        qPrintable(directory));
        // Measured before the timings: the first display also builds the GBK table once.
        const qint64 firstGrowth = peakGrowthKiB([&] { showPage(novels.front(), 1); });
        std::map<std::string, qint64> growth;
        for (Novel &novel : novels) {
            growth[novel.label] = peakGrowthKiB([&] {
                novel.lastPage = loadPage(novel.path, 1, kWordsPerPage).pageCount;
                showPage(novel, novel.lastPage);
            });
        }
        for (const Novel &novel : novels)
            registerBenchmarks(novel);
        registerConversion(novels.front());
        registerWorstCaseSearch(directory);
        CollectingReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        printSummary(novels, reporter, growth);
        printPartSwitch(directory);
        std::printf("first display of the run, GBK table included: %lld KiB\n", firstGrowth);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
