// Start-up and page-turn figures of the reader against a bare engine window, on the offscreen
// platform. Run without arguments: the program starts itself once per measured process.
//   start-up: from the process start to the first page shown by the engine, the reader (set-up
//             reopening a page) against a bare QWebEngineView showing a document of that size;
//   page turn: on a 50 MB novel, from the key press to the new page shown, against the engine
//             alone writing the same page.

#include "app/form1.h"
#include "novelwriter.h"
#include "pages/pagetemplate.h"
#include "widgets/application.h"
#include "widgets/browserview.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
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

void measurePageTurn()
{
    QTemporaryDir dir;
    const QString appDir = prepareAppDir(dir.path(), 50 * 1000 * 1000);
    Form1 window(appDir, QStringLiteral("http://127.0.0.1:9"));
    window.show();
    QApplication::setActiveWindow(&window);
    auto *view = qobject_cast<QWebEngineView *>(window.wb()->viewWindow());
    waitUntil(view, PreLength, [](const QVariant &length) { return length.toInt() > 0; });

    std::vector<double> turns;
    std::vector<double> writes;
    for (int round = 0; round < 7; ++round) {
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
    std::printf("page turn on a 50 MB novel, key to page shown: %.1f ms (median of %zu)\n",
                median(turns), turns.size());
    std::printf("engine alone writing the same page:          %.1f ms\n", median(writes));
    measureLargePage(window, view);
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
    measurePageTurn();
    return 0;
}
