// The page pipeline (file to composed document) against a chunked read and against iconv.
// Usage: bench_pagepipeline [benchmark options] [directory keeping the novels]
#include "novelwriter.h"
#include "pages/chapterlist.h"
#include "pages/pagereading.h"
#include "pages/pagetemplate.h"
#include "pages/textsearch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iconv.h>
#include <map>
#include <memory>
#include <string>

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

qsizetype showPage(const Novel &novel, qint32 page)
{
    const TextPage text = loadPage(novel.path, page, kWordsPerPage);
    return composeDocument(settings(), text.text).size();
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
        iconv_open("UTF-16LE", encoding == NovelEncoding::Gbk ? "GBK" : "UTF-8"), iconv_close);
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

QList<Novel> preparedNovels(const QString &directory)
{
    QList<Novel> novels;
    for (const NovelEncoding encoding : {NovelEncoding::Gbk, NovelEncoding::Utf8}) {
        for (const qint64 megabytes : {50, 300}) {
            const QString path = QDir(directory).filePath(novelFileName(encoding, megabytes));
            if (QFileInfo(path).size() != megabytes * 1000 * 1000) {
                std::printf("writing %s\n", qPrintable(path));
                writeNovel(path, encoding, megabytes * 1000 * 1000);
            }
            const std::string label = (encoding == NovelEncoding::Gbk ? "GBK " : "UTF-8 ") +
                                      std::to_string(megabytes) + "MB";
            novels.append(
                {label, path, encoding, megabytes, loadPage(path, 1, kWordsPerPage).pageCount});
        }
    }
    return novels;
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
            ->Repetitions(5);
    };
    add("read", [novel] { return readInChunks(novel.path); });
    add("iconv", [novel] { return convertWithIconv(novel.path, novel.encoding); });
    add("page 1", [novel] { return qint64(showPage(novel, 1)); });
    add("last page", [novel] { return qint64(showPage(novel, novel.lastPage)); });
    add("chapters", [novel] { return qint64(listChapters(novel.path, kWordsPerPage).size()); });
    // A phrase the novel lacks: the search runs from the first page to the end and wraps.
    add("search", [novel] {
        return findText(novel.path, kAbsentPhrase, 0, SearchDirection::Forward, kWordsPerPage)
            .start;
    });
}

void printSummary(const QList<Novel> &novels, const CollectingReporter &reporter,
                  const std::map<std::string, qint64> &growth)
{
    std::printf("\n%-12s %9s %9s %9s %9s %11s %10s %10s %9s %12s\n", "novel", "read ms", "iconv ms",
                "page1 ms", "last ms", "page1/iconv", "page1/read", "last/iconv", "last/read",
                "peak growth");
    for (const Novel &novel : novels) {
        const auto ms = [&](const char *what) {
            return reporter.milliseconds(novel.label + "/" + what);
        };
        std::printf("%-12s %9.2f %9.2f %9.2f %9.2f %11.3f %10.2f %10.3f %9.2f %9lld KiB\n",
                    novel.label.c_str(), ms("read"), ms("iconv"), ms("page 1"), ms("last page"),
                    ms("page 1") / ms("iconv"), ms("page 1") / ms("read"),
                    ms("last page") / ms("iconv"), ms("last page") / ms("read"),
                    growth.at(novel.label));
    }
    for (qsizetype index = 0; index + 1 < novels.size(); index += 2) {
        const Novel &small = novels[index];
        const Novel &large = novels[index + 1];
        const auto ratio = [&](const char *what) {
            return reporter.milliseconds(large.label + "/" + what) /
                   reporter.milliseconds(small.label + "/" + what);
        };
        std::printf("%s over %s (size x%.1f): page 1 x%.2f, last page x%.2f, read x%.2f\n",
                    large.label.c_str(), small.label.c_str(),
                    double(large.megabytes) / double(small.megabytes), ratio("page 1"),
                    ratio("last page"), ratio("read"));
    }
    std::printf("\n%-12s %9s %11s %9s %13s %11s\n", "novel", "chapters", "chapters ms", "search ms",
                "chapters/last", "search/last");
    for (const Novel &novel : novels) {
        const auto ms = [&](const char *what) {
            return reporter.milliseconds(novel.label + "/" + what);
        };
        std::printf("%-12s %9lld %11.2f %9.2f %13.2f %11.2f\n", novel.label.c_str(),
                    qint64(listChapters(novel.path, kWordsPerPage).size()), ms("chapters"),
                    ms("search"), ms("chapters") / ms("last page"), ms("search") / ms("last page"));
    }
    std::printf("targets: page <= 0.15 x iconv, page <= 3 x read, peak growth <= 4096 KiB, "
                "chapters and search <= 3 x last page\n");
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
        QList<Novel> novels = preparedNovels(directory);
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
        CollectingReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        printSummary(novels, reporter, growth);
        std::printf("first display of the run, GBK table included: %lld KiB\n", firstGrowth);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
