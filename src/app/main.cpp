#include "app/readerwindows.h"
#include "app/toolbarpictures.h"
#include "base/apperror.h"
#include "base/commandline.h"
#include "base/programfolders.h"
#include "pages/pageindex.h"
#include "promo/vendoraddresses.h"
#include "widgets/application.h"
#include "widgets/quitsignals.h"
#include "widgets/translations.h"

#include <QLoggingCategory>
#include <QTimer>
#include <cstdio>
#include <optional>
#include <unistd.h>

int main(int argc, char *argv[])
{
    // Answered before anything starts, so that it needs no display.
    const CommandLine commandLine = parseCommandLine(argc, argv);
    if (commandLine.action != CommandLine::Action::Read) {
        const bool refused = commandLine.action == CommandLine::Action::Refuse;
        std::fputs(commandLine.text.toUtf8().constData(), refused ? stderr : stdout);
        return refused ? 2 : 0;
    }

    // The engine refuses to start as root with its sandbox on.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The engine keeps the page's text from a screen reader on Linux unless told otherwise; it
    // builds that tree only while an assistive technology listens.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
        qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The engine reports its set-up at every start; whoever wants it back names it in
    // QT_LOGGING_RULES or a QT_LOGGING_CONF file, which take precedence over these rules.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    int toolkitArgc = commandLine.toolkitArgumentCount;
    Application app(toolkitArgc, argv);
    quitOnTerminationSignals();
    // The window class and the desktop entry share one ASCII name, so docks show the program.
    QCoreApplication::setApplicationName(QStringLiteral("kavrintxt"));
    QGuiApplication::setDesktopFileName(QStringLiteral("kavrintxt"));
    installChineseTranslations(app);
    QApplication::setWindowIcon(applicationIcon());

    const ProgramFolders folders =
        ProgramFolders::forExecutableIn(QCoreApplication::applicationDirPath());
    // A folder that cannot be made is reported as Config.ini's first write fails.
    folders.makeConfigFolder();
    BookIndexCache::shared().keepOnDisk(folders.cache() + QStringLiteral("cache"));
    const QString vendorUrl = defaultVendorUrl();
    // Made inside the event loop: a signal that comes while a start-up box shows quits it.
    std::optional<ReaderWindows> windows;
    QTimer::singleShot(0, &app, [&] {
        windows.emplace(folders, vendorUrl, commandLine.book);
        windows->reader().show();
    });
    return app.exec();
}
