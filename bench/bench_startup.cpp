// Start-up and page-turn figures of the reader against a bare engine window, on the offscreen
// platform. Run without arguments: the program starts itself once per measured process.
//   start-up: from the process start to the first page shown by the engine, the reader (set-up
//             reopening a page) against a bare QWebEngineView showing a document of that size;
//   page turn: on 50 MB, 300 MB and 1 GB novels, from the key press to the new page shown,
//             against the engine alone writing the same page, with the time between the two
//             broken down into the steps of a display, each measured on its own;
//   slow syncs: page turns while each sync of Config.ini takes 0.4 s, from the key press to
//             the page shown and to the page reached being on disk.

#include "app/form1.h"
#include "novelwriter.h"
#include "pages/pageengine.h"
#include "pages/pagetemplate.h"
#include "settings/configfile.h"
#include "settings/deferredsync.h"
#include "settings/filereplace.h"
#include "settings/recentbooks.h"
#include "widgets/application.h"
#include "widgets/browserview.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

const char PreLength[] =
    "(function(){var p=document.querySelector('pre');return p?p.textContent.length:-1;})()";
const char PreStart[] =
    "(function(){var p=document.querySelector('pre');return p?p.textContent.substr(0,40):'';})()";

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
    while (!done(evalJs(view, QString::fromLatin1(script))))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QString prepareAppDir(const QString &dir, qsizetype novelBytes)
{
    const QString appDir = dir + QLatin1Char('/');
    const QString novel = appDir + QStringLiteral("novel.txt");
    writeNovel(novel, NovelEncoding::Gbk, novelBytes);
    writeFile(appDir + QStringLiteral("Config.ini"),
              (QStringLiteral("[Config]\nFile=") + novel + QStringLiteral("\nPage=1\n")).toUtf8());
    return appDir;
}

int runReader(const QString &appDir)
{
    Form1 window(appDir, QStringLiteral("http://127.0.0.1:9"));
    window.show();
    auto *view = qobject_cast<QWebEngineView *>(window.wb()->viewWindow());
    waitUntil(view, PreLength, [](const QVariant &length) { return length.toInt() > 0; });
    std::printf("shown\n");
    std::fflush(stdout);
    return 0;
}

int runBare(const QString &appDir)
{
    QFile novel(appDir + QStringLiteral("novel.txt"));
    novel.open(QIODevice::ReadOnly);
    const QString page = QString(QStringDecoder("GBK").decode(novel.read(12000))).left(6000);
    QWebEngineView view;
    view.resize(660, 473);
    view.show();
    view.setHtml(composeDocument(RenderSettings{}, page), QUrl::fromLocalFile(appDir));
    waitUntil(&view, PreLength, [](const QVariant &length) { return length.toInt() > 0; });
    std::printf("shown\n");
    std::fflush(stdout);
    return 0;
}

// Milliseconds from starting a child in the given mode to its report that the page shows.
double timeChild(const QString &mode, const QString &appDir)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {mode, appDir});
    while (child.state() != QProcess::NotRunning || child.bytesAvailable()) {
        child.waitForReadyRead(5);
        if (child.canReadLine() && child.readLine().startsWith("shown")) {
            const double elapsed = double(clock.nsecsElapsed()) / 1e6;
            child.waitForFinished();
            return elapsed;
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

// The steps of one display, each alone: the position written to Config.ini, the pass over the
// file (which decodes its one page), the decoding of a page alone, the composition.
void printBreakdown(const QString &appDir, const Form1 &window, double keyToPage, double write)
{
    const QString novel = appDir + QStringLiteral("novel.txt");
    const double config = millisecondsOf([&] {
        ConfigFile file(appDir + QStringLiteral("Config.ini"));
        recordPosition(file, novel, 2, true);
    });
    TextPage page;
    const double pass = millisecondsOf([&] { page = loadPage(novel, 2, 6000); });
    const QString single = appDir + QStringLiteral("page.txt");
    writeFile(single, QStringEncoder("GBK").encode(page.text));
    const double decode = millisecondsOf([&] { loadPage(single, 1, 6000); });
    const double compose =
        millisecondsOf([&] { composeDocument(window.renderSettings(), page.text); });
    std::printf("  where the time goes: Config.ini %.2f ms, pass %.2f ms (of it the page's "
                "decoding about %.2f ms), compose %.2f ms, the engine's write %.1f ms, the filter, "
                "event delivery and the rest %.1f ms\n",
                config, pass, decode, compose, write, keyToPage - config - pass - compose - write);
    const double pipeline = pass + compose;
    std::printf("  key to page <= 2 x (pipeline %.1f ms + write %.1f ms): %.1f ms, %s\n", pipeline,
                write, keyToPage, keyToPage <= 2 * (pipeline + write) ? "met" : "NOT MET");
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

void measurePageTurn(qint64 megabytes, int rounds, bool withLargePage)
{
    QTemporaryDir dir;
    const QString appDir = prepareAppDir(dir.path(), megabytes * 1000 * 1000);
    Form1 window(appDir, QStringLiteral("http://127.0.0.1:9"));
    window.show();
    QApplication::setActiveWindow(&window);
    auto *view = qobject_cast<QWebEngineView *>(window.wb()->viewWindow());
    waitUntil(view, PreLength, [](const QVariant &length) { return length.toInt() > 0; });

    std::vector<double> turns;
    std::vector<double> writes;
    for (int round = 0; round < rounds; ++round) {
        const QString before = evalJs(view, QString::fromLatin1(PreStart)).toString();
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(window.windowHandle(), Qt::Key_Right);
        waitUntil(view, PreStart,
                  [&](const QVariant &start) { return start.toString() != before; });
        turns.push_back(double(clock.nsecsElapsed()) / 1e6);

        // The engine alone, writing a document of the same size.
        const QString shown = evalJs(view, QString::fromLatin1(PreStart)).toString();
        const QString html =
            composeDocument(window.renderSettings(), QString(6000, QChar(0x4E00 + round)));
        clock.restart();
        window.wb()->writePage(html);
        waitUntil(view, PreStart, [&](const QVariant &start) { return start.toString() != shown; });
        writes.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("page turn on a %lld MB novel, key to page shown: %.1f ms (median of %zu)\n",
                megabytes, median(turns), turns.size());
    std::printf("  engine alone writing the same page: %.1f ms\n", median(writes));
    printBreakdown(appDir, window, median(turns), median(writes));
    if (withLargePage)
        measureLargePage(window, view);
}

// A sync as slow as one on a disk that other jobs keep busy.
int slowSync(int fd)
{
    QThread::msleep(400);
    return ::fdatasync(fd);
}

// Page turns in quick succession while each sync takes 0.4 s: the page shows without waiting
// for its sync, and the page reached is on disk soon after the last key.
void measureSlowSyncTurns()
{
    constexpr double ShownTarget = 150;
    constexpr double SyncedTarget = 2000;
    QTemporaryDir dir;
    const QString appDir = prepareAppDir(dir.path(), 1000 * 1000);
    Form1 window(appDir, QStringLiteral("http://127.0.0.1:9"));
    window.show();
    QApplication::setActiveWindow(&window);
    auto *view = qobject_cast<QWebEngineView *>(window.wb()->viewWindow());
    waitUntil(view, PreLength, [](const QVariant &length) { return length.toInt() > 0; });
    flushPendingSyncs();

    fileCalls().fdatasync = slowSync;
    std::vector<double> turns;
    bool recorded = true;
    QElapsedTimer clock;
    for (int round = 0; round < 7; ++round) {
        const QString before = evalJs(view, QString::fromLatin1(PreStart)).toString();
        clock.start();
        QTest::keyClick(window.windowHandle(), Qt::Key_Right);
        waitUntil(view, PreStart,
                  [&](const QVariant &start) { return start.toString() != before; });
        turns.push_back(double(clock.nsecsElapsed()) / 1e6);
        const ConfigFile config(appDir + QStringLiteral("Config.ini"));
        recorded = recorded &&
                   config.ReadValue(QStringLiteral("Config"), QStringLiteral("Page"), QString()) ==
                       QString::number(window.state().CurrentPage);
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
    Application app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args[1] == QLatin1String("reader"))
        return runReader(args[2]);
    if (args.size() == 3 && args[1] == QLatin1String("bare"))
        return runBare(args[2]);

    QTemporaryDir dir;
    const QString appDir = prepareAppDir(dir.path(), 64 * 1024);
    std::vector<double> reader;
    std::vector<double> bare;
    for (int round = 0; round < 7; ++round) {
        reader.push_back(timeChild(QStringLiteral("reader"), appDir));
        bare.push_back(timeChild(QStringLiteral("bare"), appDir));
    }
    std::printf("start-up to the first page shown: reader %.0f ms, bare engine window %.0f ms, "
                "ratio %.2f (target <= 1.3)\n",
                median(reader), median(bare), median(reader) / median(bare));
    measureSlowSyncTurns();
    measurePageTurn(50, 7, true);
    measurePageTurn(300, 7, false);
    measurePageTurn(1000, 5, false);
    return 0;
}
