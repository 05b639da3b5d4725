/*
 * Starts the built executable once for each data row and compares its exit code and both output
 * streams with what the row expects. The answer has to come from a process whose environment names
 * no display. Help and version requests must succeed and leave standard error empty, while the
 * unknown option must fail and leave standard output empty.
 */
#include <QProcess>
#include <QTest>

namespace {

constexpr int AnswerTimeout = 30000;

} // namespace

// The built program asked on its command line without any display: what it answers there it
// answers before it tries to open a window.
class TestCommandLineE2E final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answersWithoutAWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("errors");
        QTest::newRow("--help prints the usage")
            << QStringList{QStringLiteral("--help")} << 0
            << QStringLiteral("用法：kavrintxt [选项] [--] [书.txt]\n") << QString();
        QTest::newRow("-h prints the usage")
            << QStringList{QStringLiteral("-h")} << 0
            << QStringLiteral("用法：kavrintxt [选项] [--] [书.txt]\n") << QString();
        QTest::newRow("--version prints the name and version")
            << QStringList{QStringLiteral("--version")} << 0
            << QStringLiteral("KavrinTXT小说阅读器 1.1\n") << QString();
        QTest::newRow("-v prints the name and version")
            << QStringList{QStringLiteral("-v")} << 0 << QStringLiteral("KavrinTXT小说阅读器 1.1\n")
            << QString();
        // A book given along with the unknown option does not rescue the run: it still ends with
        // 2.
        QTest::newRow("an unknown option is a usage error")
            << QStringList{QStringLiteral("--frobnicate"), QStringLiteral("book.txt")} << 2
            << QString() << QStringLiteral("kavrintxt：未知的选项“frobnicate”\n");
    }
    void answersWithoutAWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QFETCH(QString, errors);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM goes as well, since an inherited value such as offscreen would let a
        // window open without a display.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(KAVRIN_EXECUTABLE), arguments);
        QVERIFY(program.waitForFinished(AnswerTimeout));
        const QString written = QString::fromUtf8(program.readAllStandardOutput());
        const QString complaints = QString::fromUtf8(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == exitCode, qPrintable(complaints));
        // An empty expectation has a check of its own because startsWith is true of any text when
        // asked for an empty string. Other text need only stand at the beginning, so the usage
        // line may have more below it.
        QVERIFY2(output.isEmpty() ? written.isEmpty() : written.startsWith(output),
                 qPrintable(written));
        QVERIFY2(errors.isEmpty() ? complaints.isEmpty() : complaints.startsWith(errors),
                 qPrintable(complaints));
    }
};

QTEST_GUILESS_MAIN(TestCommandLineE2E)
#include "tst_commandline_e2e.moc"
