#include "app/toolbarpictures.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

namespace {

bool writePng(const QIcon &icon, const QSize &size, const QDir &folder, const QString &name)
{
    if (!folder.mkpath(QStringLiteral(".")))
        return false;
    return icon.pixmap(size, 1.0).save(folder.filePath(name), "PNG");
}

} // namespace

// A build tool, not part of the reader: writes the program's icon as PNG files for the
// install, each theme size under share/icons/hicolor and the largest beside the executable.
int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: kavrin_iconwriter <output folder>\n");
        return 2;
    }
    const QDir output(arguments.at(1));
    const QIcon icon = applicationIcon();
    const QString name = QStringLiteral("kavrintxt.png");
    QSize largest;
    for (const QSize &size : icon.availableSizes()) {
        const QString theme =
            QStringLiteral("share/icons/hicolor/%1x%2/apps").arg(size.width()).arg(size.height());
        if (!writePng(icon, size, QDir(output.filePath(theme)), name)) {
            std::fprintf(stderr, "kavrin_iconwriter: cannot write %s\n", qPrintable(theme));
            return 1;
        }
        largest = largest.expandedTo(size);
    }
    if (largest.isEmpty() || !writePng(icon, largest, output, name)) {
        std::fprintf(stderr, "kavrin_iconwriter: cannot write %s\n", qPrintable(name));
        return 1;
    }
    return 0;
}
