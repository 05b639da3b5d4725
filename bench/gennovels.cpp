// Writes the benchmark's synthetic novels, GBK and UTF-8 of 50 MB and 300 MB, into the given
// directory, or into a new temporary one that is kept.
#include "novelwriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QString directory;
    if (argc > 1) {
        directory = QString::fromLocal8Bit(argv[1]);
        if (!QDir().mkpath(directory)) {
            std::fprintf(stderr, "cannot make %s\n", argv[1]);
            return 1;
        }
    } else {
        QTemporaryDir temporary;
        if (!temporary.isValid()) {
            std::fprintf(stderr, "cannot make a temporary directory\n");
            return 1;
        }
        temporary.setAutoRemove(false);
        directory = temporary.path();
    }
    try {
        for (const NovelEncoding encoding : {NovelEncoding::Gbk, NovelEncoding::Utf8}) {
            for (const qint64 megabytes : {50, 300}) {
                const QString path = QDir(directory).filePath(novelFileName(encoding, megabytes));
                writeNovel(path, encoding, megabytes * 1000 * 1000);
                std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
            }
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
