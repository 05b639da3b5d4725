// Start-up, page-turn and chapter-list figures of the reader against a bare engine window, on
// the offscreen platform. Usage: bench_startup [directory keeping the novels]; the program
// starts itself once per measured process.
//   start-up:  from exec to the first page shown, the reader (its windows wired as the program
//              wires them, its set-up reopening a page) against a bare QWebEngineView showing a
//              document of that size, and the resident memory of all their processes then;
//   reopened:  from exec to the first page of a 1 GB (and 4 GB) novel read before, the book
//              and its index files out of the page cache, against the same on 10 MB;
//   page turn: on 10 MB, 1 GB and 4 GB novels taken in turn in one window (the last where one
//              was written: bench/run does where the disk has room), from the key press to the
//              new page shown, against the engine alone writing the same page, the steps of a
//              display each measured on its own; on 1 GB once more with the book taken out of the
//              page cache before each turn;
//   chapters:  Ctrl+T to the list on screen against the scan alone, and on a book of a million
//              headings the memory before the list, while it shows and once it has closed;
//   slow syncs: page turns while each sync of Config.ini takes 0.4 s, from the key press to
//              the page shown and to the page reached being on disk.

#include "app/chapterdialog.h"
#include "app/finding.h"
#include "app/readerwindows.h"
#include "novelwriter.h"
#include "pages/chapterlist.h"
#include "pages/pageengine.h"
#include "pages/pageindex.h"
#include "pages/pagetemplate.h"
#include "session/readingsession.h"
#include "settings/bookrecords.h"
#include "settings/configfile.h"
#include "settings/deferredsync.h"
#include "settings/filereplace.h"
#include "widgets/application.h"
#include "widgets/browserview.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QProcess>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char PreLength[] =
    "(function(){var p=document.querySelector('pre');return p?p.textContent.length:-1;})()";
const char PreStart[] =
    "(function(){var p=document.querySelector('pre');return p?p.textContent.substr(0,40):'';})()";

// The targets.
constexpr double kStartUpTarget = 1.1;     // exec to first page against the bare window
constexpr double kFootprintTarget = 1.25;  // memory of all processes then, against the same
constexpr double kTurnTarget = 1.3;        // a turn on a large novel against one on 10 MB
constexpr double kColdTurnTarget = 3.0;    // 1 GB, page cache dropped, against a warm 10 MB turn
constexpr double kReopenTarget = 1.3;      // start on a large book read before against on 10 MB
constexpr double kChapterListTarget = 1.5; // Ctrl+T to the list on screen against the scan
constexpr qint64 kListMemoryTargetKiB = 50 * 1024; // left after the list has closed
constexpr qint32 kHeadingBookChapters = 1000 * 1000;

const char *verdict(bool met)
{
    return met ? "met" : "NOT MET";
}

QVariant evalJs(QWebEngineView *view, const QString &script)
{
    QVariant result;
    bool answered = false;
    view->page()->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        answered = true;
    });
    while (!answered)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
    return result;
}

void waitUntil(QWebEngineView *view, const char *script, const std::function<bool(QVariant)> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done(evalJs(view, QString::fromLatin1(script)))) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (clock.elapsed() > 60000)
            qFatal("the page did not show within a minute");
    }
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// An application directory whose Config.ini reopens the novel at page 1.
void prepareAppDir(const QString &appDir, const QString &novel)
{
    writeFile(appDir + QStringLiteral("Config.ini"),
              (QStringLiteral("[Config]\nFile=") + novel + QStringLiteral("\nPage=1\n")).toUtf8());
}

qint64 statusKiB(const QString &pid, const char *key)
{
    std::ifstream status(("/proc/" + pid + "/status").toStdString());
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key, 0) == 0)
            return std::stoll(line.substr(std::strlen(key)));
    }
    return 0;
}

// Resident memory of this process and all that descend from it (the engine's helpers).
struct Footprint
{
    qint64 kib = 0;
    int processes = 0;
};

Footprint processTreeFootprint()
{
    std::multimap<QString, QString> children;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (pid.toLongLong() <= 0)
            continue;
        QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // The parent is the second field after the name, which may hold blanks.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children.emplace(QString::fromLatin1(fields[1]), pid);
    }
    Footprint footprint;
    QStringList pending = {QString::number(getpid())};
    while (!pending.isEmpty()) {
        const QString pid = pending.takeLast();
        footprint.kib += statusKiB(pid, "VmRSS:");
        ++footprint.processes;
        for (auto [child, end] = children.equal_range(pid); child != end; ++child)
            pending.append(child->second);
    }
    return footprint;
}

void report(const char *what)
{
    const Footprint footprint = processTreeFootprint();
    std::printf("%s %lld %d\n", what, footprint.kib, footprint.processes);
    std::fflush(stdout);
}

int runReader(const QString &appDir)
{
    // Where the program keeps its books' indexes, as its main() says.
    BookIndexCache::shared().keepOnDisk(appDir + QStringLiteral("cache"));
    ReaderWindows windows(appDir, QStringLiteral("http://127.0.0.1:9"), {});
    Form1 &window = windows.reader();
    bool viewsMade = false;
    QObject::connect(&window, &Form1::firstPageInPlace, [&] { viewsMade = true; });
    window.show();
    auto *view = qobject_cast<QWebEngineView *>(window.wb()->viewWindow());
    waitUntil(view, PreLength, [](const QVariant &length) { return length.toInt() > 0; });
    report("shown");
    // The views that come after the first page, their pages asked for and answered.
    QElapsedTimer clock;
    clock.start();
    while (!viewsMade || clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    report("settled");
    return 0;
}

int runBare(const QString &appDir, const QString &novel)
{
    QFile book(novel);
    book.open(QIODevice::ReadOnly);
    const QString page = QString(QStringDecoder("GBK").decode(book.read(12000))).left(6000);
    QWebEngineView view;
    view.resize(660, 473);
    view.show();
    view.setHtml(composeDocument(RenderSettings{}, page), QUrl::fromLocalFile(appDir));
    waitUntil(&view, PreLength, [](const QVariant &length) { return length.toInt() > 0; });
    report("shown");
    report("settled");
    return 0;
}

struct Start
{
    double ms = 0;
    Footprint shown;
    Footprint settled;
};

Footprint footprintOf(const QByteArray &line)
{
    const QList<QByteArray> fields = line.trimmed().split(' ');
    return {fields.value(1).toLongLong(), fields.value(2).toInt()};
}

// From starting a child in the given mode to its report that the page shows, with the memory
// of its processes then and once the rest has come up.
Start startChild(const QString &mode, const QString &appDir, const QString &novel)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {mode, appDir, novel});
    Start start;
    while (child.state() != QProcess::NotRunning || child.bytesAvailable()) {
        child.waitForReadyRead(5);
        while (child.canReadLine()) {
            const QByteArray line = child.readLine();
            if (line.startsWith("shown")) {
                start.ms = double(clock.nsecsElapsed()) / 1e6;
                start.shown = footprintOf(line);
            } else if (line.startsWith("settled")) {
                start.settled = footprintOf(line);
                child.waitForFinished();
                return start;
            }
        }
    }
    qFatal("%s child ended without showing its page", qPrintable(mode));
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double millisecondsOf(const std::function<void()> &work, int rounds = 7)
{
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        work();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

void measureStartUp(const QString &novel)
{
    QTemporaryDir dir;
    const QString appDir = dir.path() + QLatin1Char('/');
    prepareAppDir(appDir, novel);
    std::vector<Start> reader;
    std::vector<Start> bare;
    // Taken in turn, so that the machine's other work falls on both alike.
    for (int round = 0; round < 15; ++round) {
        reader.push_back(startChild(QStringLiteral("reader"), appDir, novel));
        bare.push_back(startChild(QStringLiteral("bare"), appDir, novel));
    }
    const auto medianOf = [](const std::vector<Start> &starts, auto field) {
        std::vector<double> values;
        for (const Start &start : starts)
            values.push_back(field(start));
        return median(values);
    };
    const auto ms = [](const Start &start) { return start.ms; };
    const auto shownMiB = [](const Start &start) { return double(start.shown.kib) / 1024; };
    const auto settledMiB = [](const Start &start) { return double(start.settled.kib) / 1024; };
    const double time = medianOf(reader, ms) / medianOf(bare, ms);
    const double memory = medianOf(reader, shownMiB) / medianOf(bare, shownMiB);
    std::printf(
        "start-up, exec to the first page shown: reader %.0f ms, bare engine window %.0f ms, "
        "ratio %.2f (target <= %.2f): %s\n",
        medianOf(reader, ms), medianOf(bare, ms), time, kStartUpTarget,
        verdict(time <= kStartUpTarget));
    std::printf("  resident memory of all processes then: reader %.0f MiB in %d, bare %.0f MiB in "
                "%d, ratio %.2f (target <= %.2f): %s\n",
                medianOf(reader, shownMiB), reader.front().shown.processes,
                medianOf(bare, shownMiB), bare.front().shown.processes, memory, kFootprintTarget,
                verdict(memory <= kFootprintTarget));
    std::printf("  two seconds after the strip and About views were made: reader %.0f MiB in %d\n",
                medianOf(reader, settledMiB), reader.front().settled.processes);
}

// Takes the book out of the page cache; the rest of the system's cache, other programs' files
// among them, stays.
void dropFromPageCache(const QString &book)
{
    const int fd = ::open(QFile::encodeName(book).constData(), O_RDONLY);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// A book read before, started out of the page cache: the book and its index files dropped
// before each start, the novels taken in turn.
void measureReopenedStart(const QList<QString> &novels, const QStringList &labels)
{
    std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    std::vector<std::vector<double>> starts(size_t(novels.size()));
    for (const QString &novel : novels) {
        dirs.push_back(std::make_unique<QTemporaryDir>());
        const QString appDir = dirs.back()->path() + QLatin1Char('/');
        prepareAppDir(appDir, novel);
        // The first start reads the book and leaves its index behind.
        startChild(QStringLiteral("reader"), appDir, novel);
    }
    for (int round = 0; round < 9; ++round) {
        for (qsizetype at = 0; at < novels.size(); ++at) {
            const QString appDir = dirs[size_t(at)]->path() + QLatin1Char('/');
            dropFromPageCache(novels[at]);
            const QDir cache(appDir + QStringLiteral("cache"));
            for (const QString &name : cache.entryList(QDir::Files))
                dropFromPageCache(cache.filePath(name));
            starts[size_t(at)].push_back(
                startChild(QStringLiteral("reader"), appDir, novels[at]).ms);
        }
    }
    const double small = median(starts[0]);
    for (qsizetype at = 1; at < novels.size(); ++at) {
        const double large = median(starts[size_t(at)]);
        std::printf("start on %s read before, out of the page cache (the book and its index "
                    "files dropped before each): %.0f ms, on %s %.0f ms, ratio %.2f (target <= "
                    "%.1f): %s\n",
                    qPrintable(labels[at]), large, qPrintable(labels[0]), small, large / small,
                    kReopenTarget, verdict(large <= kReopenTarget * small));
    }
}

// A reader window showing the novel from page 1, in an application directory of its own.
class ReaderOnBook final
{
public:
    explicit ReaderOnBook(const QString &novel)
        : m_novel(novel), m_appDir(m_dir.path() + QLatin1Char('/'))
    {
        prepareAppDir(m_appDir, novel);
        m_window = std::make_unique<Form1>(m_appDir, QStringLiteral("http://127.0.0.1:9"));
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        m_view = qobject_cast<QWebEngineView *>(m_window->wb()->viewWindow());
        waitUntil(m_view, PreLength, [](const QVariant &length) { return length.toInt() > 0; });
    }

    Form1 &window() { return *m_window; }
    QWebEngineView *view() const { return m_view; }
    const QString &appDir() const { return m_appDir; }
    const QString &novel() const { return m_novel; }

    // Shows the novel at its second page, as a chosen book is shown, and waits for it.
    void open(const QString &novel)
    {
        // The novels begin alike: a page of something else first, so that the change shows.
        engineWrite(QChar(u'〇'));
        const QString before = evalJs(m_view, QString::fromLatin1(PreStart)).toString();
        m_novel = novel;
        m_window->session().showAt(novel, 2);
        waitUntil(m_view, PreStart,
                  [&](const QVariant &start) { return start.toString() != before; });
    }

    // Milliseconds from the key to the next page shown.
    double turn()
    {
        const QString before = evalJs(m_view, QString::fromLatin1(PreStart)).toString();
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(m_window->windowHandle(), Qt::Key_Right);
        waitUntil(m_view, PreStart,
                  [&](const QVariant &start) { return start.toString() != before; });
        return double(clock.nsecsElapsed()) / 1e6;
    }

    // Milliseconds of the engine alone writing a document of a page's size, of one character
    // other than the one shown.
    double engineWrite(QChar character)
    {
        const QString shown = evalJs(m_view, QString::fromLatin1(PreStart)).toString();
        const QString html = composeDocument(m_window->renderSettings(), QString(6000, character));
        QElapsedTimer clock;
        clock.start();
        m_window->wb()->writePage(html);
        waitUntil(m_view, PreStart,
                  [&](const QVariant &start) { return start.toString() != shown; });
        return double(clock.nsecsElapsed()) / 1e6;
    }

private:
    QString m_novel;
    QTemporaryDir m_dir;
    QString m_appDir;
    std::unique_ptr<Form1> m_window;
    QWebEngineView *m_view = nullptr;
};

// The steps of one display, each alone: the position written to Config.ini, the page read
// (from the book's index, as a turn reads it), the decoding of a page alone, the composition.
void printBreakdown(ReaderOnBook &reader, double keyToPage, double write)
{
    const double config = millisecondsOf([&] {
        ConfigFile file(reader.appDir() + QStringLiteral("Config.ini"));
        recordPosition(file, reader.novel(), 2, true);
    });
    TextPage page;
    const double read = millisecondsOf([&] { page = loadPage(reader.novel(), 2, 6000); });
    const QString single = reader.appDir() + QStringLiteral("page.txt");
    writeFile(single, QStringEncoder("GBK").encode(page.text));
    const double decode = millisecondsOf([&] { loadPage(single, 1, 6000); });
    const double compose =
        millisecondsOf([&] { composeDocument(reader.window().renderSettings(), page.text); });
    std::printf("  where the time goes: Config.ini %.2f ms, page read %.2f ms (of it the page's "
                "decoding about %.2f ms), compose %.2f ms, the engine's write %.1f ms, the filter, "
                "event delivery and the rest %.1f ms\n",
                config, read, decode, compose, write, keyToPage - config - read - compose - write);
}

// A page of a huge WordsPerPage: the time the call takes to hand the document over, and the
// time until the engine shows it.
void measureLargePage(Form1 &window, QWebEngineView *view)
{
    constexpr int Characters = 4 * 1000 * 1000;
    std::vector<double> handOvers;
    std::vector<double> shown;
    for (int round = 0; round < 9; ++round) {
        QString text(Characters, QChar(0x4E00 + round));
        for (int at = 40; at + 1 < Characters; at += 42) {
            text[at] = QLatin1Char('\r');
            text[at + 1] = QLatin1Char('\n');
        }
        const QString html = composeDocument(window.renderSettings(), text);
        const QString before = evalJs(view, QString::fromLatin1(PreStart)).toString();
        QElapsedTimer clock;
        clock.start();
        window.wb()->writePage(html);
        handOvers.push_back(double(clock.nsecsElapsed()) / 1e6);
        waitUntil(view, PreStart,
                  [&](const QVariant &start) { return start.toString() != before; });
        shown.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    const auto [fastest, slowest] = std::minmax_element(shown.begin(), shown.end());
    std::printf("a page of %d characters: handed to the engine in %.1f ms, shown after %.0f ms "
                "(median of %zu, %.0f to %.0f)\n",
                Characters, median(handOvers), median(shown), shown.size(), *fastest, *slowest);
}

struct ListShown
{
    double ms = -1;
    qint64 heapKiB = 0;
};

// Times Ctrl+T until the chapter list paints its rows, then closes the list.
class ChapterListWatch final : public QObject
{
public:
    ListShown open(Form1 &window)
    {
        m_shown = {};
        // The keys go to the focus widget of the active window, as the user's would.
        QApplication::setActiveWindow(&window);
        QWidget *reading = window.wb()->viewWindow()->focusProxy();
        reading->setFocus();
        while (QApplication::focusWidget() != reading)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        qApp->installEventFilter(this);
        m_clock.start();
        QTest::keyClick(window.windowHandle(), Qt::Key_T, Qt::ControlModifier);
        while (m_shown.ms < 0 || window.findChild<Finding *>()->chapterDialog()->isVisible()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (m_clock.elapsed() > 60000)
                qFatal("the chapter list did not show");
        }
        qApp->removeEventFilter(this);
        return m_shown;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_shown.ms < 0 && event->type() == QEvent::Paint && watched->parent() &&
            watched->parent()->objectName() == QLatin1String("ChapterList")) {
            auto *list = static_cast<QTableView *>(watched->parent());
            if (list->model()->rowCount() > 0) {
                m_shown = {double(m_clock.nsecsElapsed()) / 1e6,
                           statusKiB(QStringLiteral("self"), "RssAnon:")};
                QTimer::singleShot(0, list->window(), &QWidget::close);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QElapsedTimer m_clock;
    ListShown m_shown;
};

void measureChapterList(ReaderOnBook &reader, const char *label)
{
    // Anonymous memory: the pages of the fonts the list is drawn with are the files'.
    const auto heapKiB = [] { return statusKiB(QStringLiteral("self"), "RssAnon:"); };
    const qint64 before = heapKiB();
    const qint64 residentBefore = statusKiB(QStringLiteral("self"), "VmRSS:");
    ChapterListWatch watch;
    const ListShown first = watch.open(reader.window());
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const qint64 after = heapKiB();
    const qint64 residentAfter = statusKiB(QStringLiteral("self"), "VmRSS:");
    std::vector<double> again;
    for (int round = 0; round < 5; ++round)
        again.push_back(watch.open(reader.window()).ms);
    qsizetype chapters = 0;
    const double scan =
        millisecondsOf([&] { chapters = listChapterTable(reader.novel()).size(); }, 5);
    std::printf("Ctrl+T to the list of %lld chapters on screen on %s: %.0f ms, the scan alone "
                "%.0f ms, ratio %.2f (target <= %.1f): %s; again, from the book's index: %.1f ms\n",
                qint64(chapters), label, first.ms, scan, first.ms / scan, kChapterListTarget,
                verdict(first.ms <= kChapterListTarget * scan), median(again));
    std::printf(
        "  anonymous memory: %.0f MiB before, %.0f MiB while the list shows, %.0f MiB once "
        "it has closed, %+.0f MiB (target <= %lld MiB): %s; all resident memory %+.0f MiB\n",
        double(before) / 1024, double(first.heapKiB) / 1024, double(after) / 1024,
        double(after - before) / 1024, kListMemoryTargetKiB / 1024,
        verdict(after - before <= kListMemoryTargetKiB),
        double(residentAfter - residentBefore) / 1024);
}

// Key to page on each novel in one reader window, the novels taken in turn round after round
// (each opened, then turned a page), so that the machine's other work falls on all alike; the
// key to page of each, median.
std::vector<double> measurePageTurns(ReaderOnBook &reader, const QList<QString> &novels,
                                     const QStringList &labels, int rounds)
{
    std::vector<std::vector<double>> turns(size_t(novels.size()));
    std::vector<std::vector<double>> writes(size_t(novels.size()));
    for (int round = 0; round < rounds; ++round) {
        for (qsizetype at = 0; at < novels.size(); ++at) {
            reader.open(novels[at]);
            turns[size_t(at)].push_back(reader.turn());
            writes[size_t(at)].push_back(reader.engineWrite(QChar(0x4E00 + round)));
        }
    }
    std::vector<double> keyToPage;
    for (qsizetype at = 0; at < novels.size(); ++at) {
        const double turn = median(turns[size_t(at)]);
        const double write = median(writes[size_t(at)]);
        std::printf("page turn on %s, key to page shown: %.1f ms (median of %d); the engine alone "
                    "writing the same page: %.1f ms, ratio %.2f\n",
                    qPrintable(labels[at]), turn, rounds, write, turn / write);
        reader.open(novels[at]);
        printBreakdown(reader, turn, write);
        keyToPage.push_back(turn);
    }
    return keyToPage;
}

void measureColdTurn(ReaderOnBook &reader, const char *label, double warmSmall)
{
    std::vector<double> turns;
    for (int round = 0; round < 9; ++round) {
        dropFromPageCache(reader.novel());
        turns.push_back(reader.turn());
    }
    const double cold = median(turns);
    std::printf("page turn on %s out of the page cache (posix_fadvise DONTNEED before each): "
                "%.1f ms (median of %zu), %.2f x a warm turn on 10 MB (target <= %.1f): %s\n",
                label, cold, turns.size(), cold / warmSmall, kColdTurnTarget,
                verdict(cold <= kColdTurnTarget * warmSmall));
}

QString novelPath(const QString &directory, qint64 megabytes)
{
    return QDir(directory).filePath(novelFileName(NovelEncoding::Gbk, megabytes));
}

// The novel of that size in the directory, written unless it is there.
QString preparedNovel(const QString &directory, qint64 megabytes)
{
    const QString path = novelPath(directory, megabytes);
    if (QFileInfo(path).size() != megabytes * 1000 * 1000) {
        std::printf("writing %s\n", qPrintable(path));
        writeNovel(path, NovelEncoding::Gbk, megabytes * 1000 * 1000);
    }
    return path;
}

// A sync as slow as one on a disk that other jobs keep busy.
int slowSync(int fd)
{
    QThread::msleep(400);
    return ::fdatasync(fd);
}

// Page turns in quick succession while each sync takes 0.4 s: the page shows without waiting
// for its sync, and the page reached is on disk soon after the last key.
void measureSlowSyncTurns(const QString &novel)
{
    constexpr double ShownTarget = 150;
    constexpr double SyncedTarget = 2000;
    ReaderOnBook reader(novel);
    flushPendingSyncs();

    fileCalls().fdatasync = slowSync;
    std::vector<double> turns;
    bool recorded = true;
    QElapsedTimer clock;
    for (int round = 0; round < 7; ++round) {
        clock.start();
        turns.push_back(reader.turn());
        const ConfigFile config(reader.appDir() + QStringLiteral("Config.ini"));
        recorded = recorded &&
                   config.ReadValue(QStringLiteral("Config"), QStringLiteral("Page"), QString()) ==
                       QString::number(reader.window().session().state().CurrentPage);
    }
    flushPendingSyncs();
    const double synced = double(clock.nsecsElapsed()) / 1e6;
    fileCalls().fdatasync = ::fdatasync;
    const double shown = median(turns);
    std::printf("page turn with each sync taking 0.4 s, key to page shown: %.1f ms (median of "
                "%zu, target <= %.0f ms): %s\n",
                shown, turns.size(), ShownTarget, shown <= ShownTarget ? "met" : "NOT MET");
    std::printf("  the page reached in Config.ini when shown: %s; on disk %.0f ms after the last "
                "key (target <= %.0f ms): %s\n",
                recorded ? "yes" : "no", synced, SyncedTarget,
                recorded && synced <= SyncedTarget ? "met" : "NOT MET");
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-background-networking");
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    Application app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 4 && args[1] == QLatin1String("reader"))
        return runReader(args[2]);
    if (args.size() == 4 && args[1] == QLatin1String("bare"))
        return runBare(args[2], args[3]);

    QTemporaryDir temporary;
    const QString directory = args.size() > 1 ? args[1] : temporary.path();
    if (!QDir().mkpath(directory))
        qFatal("no directory for the novels");
    const QString small = preparedNovel(directory, 10);
    const QString gigabyte = preparedNovel(directory, 1000);
    const QString large = novelPath(directory, 4000);
    const bool haveLarge = QFileInfo(large).size() == 4000LL * 1000 * 1000;
    const QString headings = QDir(directory).filePath(QStringLiteral("chapters-1000000.txt"));
    if (!QFileInfo::exists(headings))
        writeChapterBook(headings, kHeadingBookChapters);

    measureStartUp(small);

    QList<QString> novels = {small, gigabyte};
    QStringList labels = {QStringLiteral("a 10 MB novel"), QStringLiteral("a 1 GB novel")};
    if (haveLarge) {
        novels.append(large);
        labels.append(QStringLiteral("a 4 GB novel"));
    } else {
        std::printf("no 4 GB novel in %s: its rows are left out (bench/run writes one where the "
                    "disk has room)\n",
                    qPrintable(directory));
    }
    measureReopenedStart(novels, labels);
    {
        ReaderOnBook reader(small);
        const std::vector<double> turns = measurePageTurns(reader, novels, labels, 15);
        for (qsizetype at = 1; at < novels.size(); ++at) {
            std::printf("  a turn on %s against one on %s: %.2f x (target <= %.1f): %s\n",
                        qPrintable(labels[at]), qPrintable(labels[0]), turns[size_t(at)] / turns[0],
                        kTurnTarget, verdict(turns[size_t(at)] <= kTurnTarget * turns[0]));
        }
        reader.open(small);
        measureLargePage(reader.window(), reader.view());
        // The lists first: the cold turns leave the book out of the page cache.
        for (qsizetype at = 1; at < novels.size(); ++at) {
            reader.open(novels[at]);
            measureChapterList(reader, qPrintable(labels[at]));
        }
        reader.open(gigabyte);
        measureColdTurn(reader, "a 1 GB novel", turns[0]);
    }
    {
        ReaderOnBook reader(headings);
        measureChapterList(reader, "a book of a million headings");
    }
    measureSlowSyncTurns(small);
    return 0;
}
