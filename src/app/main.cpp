#include "app/readerwindows.h"
#include "app/toolbarpictures.h"
#include "base/apperror.h"
#include "base/filesystem.h"
#include "pages/pageindex.h"
#include "promo/vendoraddresses.h"
#include "widgets/application.h"
#include "widgets/quitsignals.h"
#include "widgets/translations.h"

#include <QLoggingCategory>
#include <unistd.h>

int main(int argc, char *argv[])
{
    // The engine refuses to start as root with its sandbox on.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The engine reports its set-up at every start; whoever wants it back names it in
    // QT_LOGGING_RULES or a QT_LOGGING_CONF file, which take precedence over these rules.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    Application app(argc, argv);
    quitOnTerminationSignals();
    // The window class and the desktop entry share one ASCII name, so docks show the program.
    QCoreApplication::setApplicationName(QStringLiteral("kavrintxt"));
    QGuiApplication::setDesktopFileName(QStringLiteral("kavrintxt"));
    installChineseTranslations(app);
    QApplication::setWindowIcon(applicationIcon());

    const QString appDir = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    BookIndexCache::shared().keepOnDisk(appDir + QStringLiteral("cache"));
    const QString vendorUrl = defaultVendorUrl();
    ReaderWindows windows(appDir, vendorUrl, fileArgument(argc, argv));
    windows.reader().show();
    return app.exec();
}
