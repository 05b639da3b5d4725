#include "guardedprocess.h"
#include "readerprocess.h"
#include "virtualdisplay.h"

#include <QFile>
#include <QTest>

// The page's text as a screen reader finds it: the real program on its own session bus with the
// accessibility bus a desktop starts, searched through AT-SPI as Orca would.

using namespace Qt::StringLiterals;

namespace {

constexpr int Timeout = 120000;

} // namespace

class TestAccessibilityE2E final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void thePagesTextReachesAScreenReader()
    {
        AppDirectory app;
        VirtualDisplay display;
        QString error;
        QVERIFY2(app.create(false, &error) && display.start(&error), qPrintable(error));
        const QString book = app.path(u"book.txt"_s);
        QFile file(book);
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (int line = 0; line < 50; ++line)
            file.write(u"第%1行，读屏软件读到的文字。\n"_s.arg(line).toUtf8());
        file.close();

        QProcessEnvironment environment = ReaderProcess::environmentOn(display);
        // What a running screen reader tells the toolkit through the accessibility bus.
        environment.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
        environment.remove(u"QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"_s);
        const QString script =
            // A client keeps the tree it has read: each look is a client of its own.
            u"/usr/libexec/at-spi-bus-launcher --launch-immediately & sleep 1; "
            "\"$0\" \"$1\" & reader=$!; found=1; for look in $(seq 30); do "
            "/usr/bin/python3 \"$2\" \"$3\" 2 && { found=0; break; }; done; "
            "kill $reader; wait $reader; exit $found"_s;
        GuardedProcess session;
        QVERIFY2(session.start(u"dbus-run-session"_s,
                               {u"--"_s, u"sh"_s, u"-c"_s, script, app.executable(), book,
                                QStringLiteral(KAVRIN_ACCESSIBLE_TEXT),
                                u"第3行，读屏软件读到的文字。"_s},
                               environment, &error),
                 qPrintable(error));
        QVERIFY2(session.waitForExit(Timeout), "the search did not end");
        const QString output = QString::fromUtf8(session.process().readAllStandardOutput());
        QVERIFY2(session.process().exitCode() == 0, qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(TestAccessibilityE2E)
#include "tst_accessibility_e2e.moc"
