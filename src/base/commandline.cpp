/*
 * Turns the command line into a CommandLine and leaves acting on it to the caller: nothing is
 * printed and the program is not ended here. The arguments are decoded, then parsed with Qt's own
 * options registered beside the program's, and the outcome picks one action and its text. The
 * parser works on the list it is given, so no application object is needed yet.
 */
#include "base/commandline.h"

#include "base/apperror.h"
#include "base/nativepath.h"

#include <QCommandLineParser>
#include <QStringList>
#include <algorithm>
#include <cstring>

namespace {

const QString Usage = QStringLiteral("用法：kavrintxt [选项] [--] [书.txt]\n");

// The options QGuiApplication and QApplication take from the command line themselves.
const QStringList ToolkitValueOptions = {
    QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
    QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle"),    QStringLiteral("session"),
    QStringLiteral("display"),         QStringLiteral("geometry"),
    QStringLiteral("style"),           QStringLiteral("stylesheet"),
    QStringLiteral("qmljsdebugger")};
// These take no value, so the argument after one is still read as a book or an option.
const QStringList ToolkitFlags = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                  QStringLiteral("nograb"), QStringLiteral("dograb"),
                                  QStringLiteral("sync")};

QString helpText()
{
    return Usage + QStringLiteral(
                       "%1：分页阅读 TXT 小说。给出书名时打开这本书（相对路径以当前目录为准），\n"
                       "不给时回到上次读的书。\n"
                       "\n"
                       "选项：\n"
                       "  -h, --help     显示本说明后退出\n"
                       "  -v, --version  显示版本后退出\n"
                       "  --             其后的参数都是书名（书名以“-”开头时使用）\n")
                       .arg(applicationTitle());
}

QString refusal(const QCommandLineParser &parser)
{
    // Other mistakes, such as an option without its value, leave this list empty and are told by
    // errorText.
    const QStringList unknown = parser.unknownOptionNames();
    const QString problem = unknown.isEmpty()
                                ? QStringLiteral("命令行有误：%1").arg(parser.errorText())
                                : QStringLiteral("未知的选项“%1”").arg(unknown.constFirst());
    return QStringLiteral("kavrintxt：%1\n").arg(problem) + Usage +
           QStringLiteral("用 kavrintxt --help 查看说明。\n");
}

void addToolkitOptions(QCommandLineParser &parser)
{
    // Declared with a value, so that in "-style fusion a.txt" the word fusion goes to -style and
    // a.txt stays the book.
    for (const QString &name : ToolkitValueOptions) {
        QCommandLineOption option(name, QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const QString &name : ToolkitFlags) {
        QCommandLineOption option(name);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

} // namespace

CommandLine parseCommandLine(int argc, const char *const *argv)
{
    // Keeps argv[0], since the parser skips the first entry as the program's name.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(decodeFilePath(argv[i]));
    const auto end = std::find_if(
        argv, argv + argc, [](const char *argument) { return !std::strcmp(argument, "--"); });

    QCommandLineParser parser;
    // Qt's own options are single words after one dash, as -style is.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    addToolkitOptions(parser);

    CommandLine line;
    // Counts the program's name too: for "kavrintxt -style fusion -- -a.txt" it is 3, and without
    // "--" it is argc.
    line.toolkitArgumentCount = int(end - argv);
    // A faulty line is refused even with --help in it, and help goes before version. When none of
    // these holds, action keeps its default, Read.
    if (!parser.parse(arguments)) {
        line.action = CommandLine::Action::Refuse;
        line.text = refusal(parser);
    } else if (parser.isSet(help)) {
        line.action = CommandLine::Action::ShowHelp;
        line.text = helpText();
    } else if (parser.isSet(version)) {
        line.action = CommandLine::Action::ShowVersion;
        line.text = applicationTitle() + QStringLiteral(" " KAVRIN_VERSION "\n");
    } else if (!parser.positionalArguments().isEmpty()) {
        // Only the first name is taken; without one, book stays empty.
        line.book = absolutePath(parser.positionalArguments().constFirst());
    }
    return line;
}
