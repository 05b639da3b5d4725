// Writes the benchmarks' synthetic novels into the given directory, or into a new temporary
// one that is kept: GBK and UTF-8 of 50 MB and 300 MB, or, with sizes in megabytes after the
// directory, GBK novels of those sizes; a novel already there at its size is kept.
#include "novelwriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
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
    QList<std::pair<NovelEncoding, qint64>> novels;
    for (int arg = 2; arg < argc; ++arg)
        novels.append({NovelEncoding::Gbk, QByteArray(argv[arg]).toLongLong()});
    if (novels.isEmpty()) {
        for (const NovelEncoding encoding : {NovelEncoding::Gbk, NovelEncoding::Utf8})
            novels << std::pair{encoding, qint64(50)} << std::pair{encoding, qint64(300)};
    }
    try {
        for (const auto &[encoding, megabytes] : novels) {
            if (megabytes <= 0) {
                std::fprintf(stderr, "not a size in megabytes: %lld\n", megabytes);
                return 1;
            }
            const QString path = QDir(directory).filePath(novelFileName(encoding, megabytes));
            if (QFileInfo(path).size() != megabytes * 1000 * 1000)
                writeNovel(path, encoding, megabytes * 1000 * 1000);
            std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
