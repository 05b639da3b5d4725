#include "settings/recentbooks.h"

#include "base/apperror.h"
#include "settings/configkeys.h"
#include "settings/initext.h"
#include "settings/wholenumber.h"

namespace {

QString fileKey(qsizetype index)
{
    return QStringLiteral("File%1").arg(index + 1);
}

QString pageKey(qsizetype index)
{
    return QStringLiteral("Page%1").arg(index + 1);
}

// The list's entries, and emptied ones where the file held more, so that none is left behind.
QList<ConfigWrite> listWrites(const QList<RecentBook> &books, const ConfigFile::Snapshot &before)
{
    QList<ConfigWrite> writes;
    for (qsizetype i = 0; i < MaxRecentBooks; ++i) {
        if (i < books.size()) {
            writes.append({RecentSection, fileKey(i), books[i].file});
            writes.append({RecentSection, pageKey(i), QString::number(books[i].page)});
            continue;
        }
        for (const QString &key : {fileKey(i), pageKey(i)}) {
            if (!before.value(RecentSection, key, QString()).isEmpty())
                writes.append({RecentSection, key, QString()});
        }
    }
    return writes;
}

QList<RecentBook> without(QList<RecentBook> books, const QString &file)
{
    books.removeIf([&file](const RecentBook &book) { return book.file == file; });
    return books;
}

} // namespace

QList<RecentBook> readRecentBooks(const ConfigFile::Snapshot &snapshot)
{
    QList<RecentBook> books;
    for (qsizetype i = 0; i < MaxRecentBooks; ++i) {
        const QString file = snapshot.value(RecentSection, fileKey(i), QString());
        if (file.isEmpty() || without(books, file).size() != books.size())
            continue;
        try {
            books.append({file, toWholeNumber(snapshot.value(RecentSection, pageKey(i), {}))});
        } catch (const AppError &) {
        }
    }
    return books;
}

void recordPosition(ConfigFile &config, const QString &file, qint32 page, bool found)
{
    if (!iniStorable(ConfigSection, ConfigKeys::File.name, file))
        throw AppError(QStringLiteral("无法记录文件名：") + file);
    config.update([&](const ConfigFile::Snapshot &snapshot) {
        QList<ConfigWrite> writes{{ConfigSection, ConfigKeys::File.name, file},
                                  {ConfigSection, ConfigKeys::Page.name, QString::number(page)}};
        if (found) {
            QList<RecentBook> books = without(readRecentBooks(snapshot), file);
            books.prepend({file, page});
            writes += listWrites(books.mid(0, MaxRecentBooks), snapshot);
        }
        return writes;
    });
}

void forgetRecentBook(ConfigFile &config, const QString &file)
{
    config.update([&](const ConfigFile::Snapshot &snapshot) {
        const QList<RecentBook> books = readRecentBooks(snapshot);
        const QList<RecentBook> kept = without(books, file);
        return kept.size() == books.size() ? QList<ConfigWrite>() : listWrites(kept, snapshot);
    });
}
