#include "e2e/readerprocess.h"
#include "e2e/readerscreen.h"
#include "e2e/screenimages.h"
#include "e2e/virtualdisplay.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTest>
#include <csignal>

// The real reader after the engine's renderers died under it: killed, as the kernel kills a
// process that ran out of memory.

namespace {

const QString AppTitle = QStringLiteral("KavrinTXT小说阅读器");
constexpr int StartTimeout = 60000;
constexpr int ScreenTimeout = 30000;

// The engine's renderer processes in the reader's session (the reader leads a session of its
// own, and the engine's helpers stay in it): the forks of the engine's zygote, which keep its
// command line.
QList<qint64> renderersOf(qint64 session)
{
    struct Process
    {
        qint64 parent;
        bool zygote;
    };
    QHash<qint64, Process> members;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!isPid || !stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly))
            continue;
        // After "pid (name)": state, parent, group, session.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.value(0) != "Z" && fields.value(3).toLongLong() == session)
            members.insert(
                pid, {fields.value(1).toLongLong(), cmdline.readAll().contains("--type=zygote")});
    }
    QList<qint64> found;
    for (auto member = members.cbegin(); member != members.cend(); ++member) {
        if (member->zygote && members.value(member->parent).zygote)
            found << member.key();
    }
    return found;
}

bool showsPage(const ReaderProcess &reader)
{
    return showsText(reader.screenshot().copy(ReaderLayout::PageText));
}

} // namespace

class TestRendererE2E final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theRenderersKilledUnderThePageAreReplacedAndTheReaderTurnsOn();
};

void TestRendererE2E::theRenderersKilledUnderThePageAreReplacedAndTheReaderTurnsOn()
{
    AppDirectory app;
    VirtualDisplay display;
    QString error;
    QVERIFY2(app.create(true, &error) && display.start(&error), qPrintable(error));
    ReaderProcess reader(display);
    QVERIFY2(reader.start(app, ReaderProcess::Network::Host, &error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(reader.title().value_or(QString()),
                              app.app() + QStringLiteral("About.txt"), StartTimeout);
    QVERIFY(QTest::qWaitFor([&] { return showsPage(reader); }, ScreenTimeout));
    const qint64 session = reader.process().processId();
    const QList<qint64> renderers = renderersOf(session);
    QVERIFY(!renderers.isEmpty());

    for (const qint64 pid : renderers)
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);

    // Each view gets a renderer of its own again, and the reading view shows its page again by
    // itself; how long it stays blank in between depends on the machine, so that is not watched.
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QList<qint64> now = renderersOf(session);
            return !now.isEmpty() && std::none_of(now.begin(), now.end(), [&](qint64 pid) {
                return renderers.contains(pid);
            });
        },
        ScreenTimeout));
    QVERIFY2(QTest::qWaitFor([&] { return showsPage(reader); }, ScreenTimeout),
             "the page did not come back after its renderer died");
    QCOMPARE(app.config(QStringLiteral("Page")).value_or(QString()), QStringLiteral("1"));

    display.keys(reader.window(), {QStringLiteral("Right")});

    QTRY_COMPARE_WITH_TIMEOUT(app.config(QStringLiteral("Page")).value_or(QString()),
                              QStringLiteral("2"), ScreenTimeout);
    QVERIFY2(QTest::qWaitFor([&] { return showsPage(reader); }, ScreenTimeout),
             "the page after Right never showed");
    QCOMPARE(reader.otherWindowNamed(AppTitle), WindowId(0));
    QVERIFY2(reader.otherWindows().isEmpty(), "a window other than the reader's showed");
}

QTEST_GUILESS_MAIN(TestRendererE2E)
#include "tst_renderer_e2e.moc"
