/*
 * Checks what parseCommandLine() makes of an argument list: an action, a text to show, the book's
 * full path and how many leading arguments are left to Qt. Data functions supply the rows; their
 * tests pass each row through parse(), which builds the argument array a main() would get. Beyond
 * the arguments, the outcome depends on the current directory, against which relative books are
 * resolved.
 */
#include "base/commandline.h"

#include <QDir>
#include <QTest>
#include <vector>

namespace {

// The array borrows the bytes of the arguments, which outlive the call. The first one is the
// program's name, as in main(), but no null pointer closes the array, so the parser has to go by
// the count.
CommandLine parse(const QByteArrayList &arguments)
{
    std::vector<const char *> argv;
    for (const QByteArray &argument : arguments)
        argv.push_back(argument.constData());
    return parseCommandLine(int(argv.size()), argv.data());
}

} // namespace

// Lets the action travel through a test column and QFETCH. The macro specialises a template of
// Qt's, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(CommandLine::Action)

// What the command line asks, told apart before any window exists.
class TestCommandLine final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answersHelpAndVersion_data()
    {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<CommandLine::Action>("action");
        QTest::addColumn<QString>("opening");
        const QString usage = QStringLiteral("用法：kavrintxt [选项] [--] [书.txt]\n");
        const QString version = QStringLiteral("KavrinTXT小说阅读器 1.1\n");
        QTest::newRow("-h asks for the usage")
            << QByteArrayList{"kavrintxt", "-h"} << CommandLine::Action::ShowHelp << usage;
        // The book after --help is dropped: the test expects an empty book for this row too.
        QTest::newRow("--help asks for the usage, whatever follows")
            << QByteArrayList{"kavrintxt", "--help", "book.txt"} << CommandLine::Action::ShowHelp
            << usage;
        QTest::newRow("-v asks for the version")
            << QByteArrayList{"kavrintxt", "-v"} << CommandLine::Action::ShowVersion << version;
        QTest::newRow("--version asks for the version")
            << QByteArrayList{"kavrintxt", "--version"} << CommandLine::Action::ShowVersion
            << version;
    }
    void answersHelpAndVersion()
    {
        QFETCH(QByteArrayList, arguments);
        QFETCH(CommandLine::Action, action);
        QFETCH(QString, opening);
        const CommandLine line = parse(arguments);
        QCOMPARE(line.action, action);
        QVERIFY2(line.text.startsWith(opening), qPrintable(line.text));
        QVERIFY(line.book.isEmpty());
    }

    void theUsageNamesEveryOption()
    {
        const QString text = parse({"kavrintxt", "--help"}).text;
        // The blanks around -- keep it from being found inside --help or --version.
        for (const char *option : {"-h, --help", "-v, --version", "  --  "})
            QVERIFY2(text.contains(QLatin1String(option)), option);
        // -style is accepted, being Qt's, but the usage leaves it out.
        QVERIFY2(!text.contains(QLatin1String("style")), qPrintable(text));
    }

    void refusesWhatItDoesNotKnow_data()
    {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<QString>("named");
        // The refusal quotes the option without its leading dashes, so --frobnicate appears as
        // “frobnicate”.
        QTest::newRow("an unknown long option")
            << QByteArrayList{"kavrintxt", "--frobnicate", "book.txt"}
            << QStringLiteral("“frobnicate”");
        QTest::newRow("an unknown short option")
            << QByteArrayList{"kavrintxt", "-x"} << QStringLiteral("“x”");
        // What follows the dash counts as one option name, so such a file needs -- before it.
        QTest::newRow("a book named like an option without --")
            << QByteArrayList{"kavrintxt", "-第一本.txt"} << QStringLiteral("“第一本.txt”");
        // -style needs a value, so standing last it is refused, while -style fusion is accepted
        // further down.
        QTest::newRow("Qt's own option without its value")
            << QByteArrayList{"kavrintxt", "-style"} << QStringLiteral("style");
    }
    void refusesWhatItDoesNotKnow()
    {
        QFETCH(QByteArrayList, arguments);
        QFETCH(QString, named);
        const CommandLine line = parse(arguments);
        QCOMPARE(line.action, CommandLine::Action::Refuse);
        QVERIFY2(line.text.contains(named), qPrintable(line.text));
        QVERIFY2(line.text.contains(QLatin1String("kavrintxt --help")), qPrintable(line.text));
        QVERIFY(line.book.isEmpty());
    }

    void takesTheBookAfterItsOptions_data()
    {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<QString>("book");
        // Counts the program's name and stops before --; without -- it covers the whole list, book
        // included. So -style fusion -- -style gives 3, and -style fusion /books/a.txt gives 4.
        QTest::addColumn<int>("toolkitArguments");
        QTest::newRow("no book") << QByteArrayList{"kavrintxt"} << QString() << 1;
        QTest::newRow("-- before a book whose name begins with a dash")
            << QByteArrayList{"kavrintxt", "--", "-第一本.txt"} << QStringLiteral("@/-第一本.txt")
            << 1;
        QTest::newRow("-- makes -h a book")
            << QByteArrayList{"kavrintxt", "--", "-h"} << QStringLiteral("@/-h") << 1;
        QTest::newRow("-- keeps a book named like Qt's option from Qt")
            << QByteArrayList{"kavrintxt", "-style", "fusion", "--", "-style"}
            << QStringLiteral("@/-style") << 3;
        QTest::newRow("Qt's own options before it are Qt's")
            << QByteArrayList{"kavrintxt", "-style", "fusion", "/books/a.txt"}
            << QStringLiteral("/books/a.txt") << 4;
        QTest::newRow("Qt's options also take two dashes and a value after =")
            << QByteArrayList{"kavrintxt", "--platform=offscreen", "-reverse", "/books/a.txt"}
            << QStringLiteral("/books/a.txt") << 4;
    }
    void takesTheBookAfterItsOptions()
    {
        QFETCH(QByteArrayList, arguments);
        QFETCH(QString, book);
        QFETCH(int, toolkitArguments);
        // Rows write @ for the current directory, which is known only at run time: @/-h becomes
        // that directory followed by /-h.
        book.replace(QLatin1Char('@'), QDir::currentPath());
        const CommandLine line = parse(arguments);
        QCOMPARE(line.action, CommandLine::Action::Read);
        QCOMPARE(line.book, book);
        QCOMPARE(line.toolkitArgumentCount, toolkitArguments);
    }
};

// Runs with a core application and needs no display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
