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

// The entries that differ from what the file holds, and emptied ones where it held more, so
// that a page turn rewrites one line of the list and no old entry is left behind.
QList<ConfigWrite> listWrites(const QList<RecentBook> &books, const ConfigFile::Snapshot &before)
{
    // No stored value holds a line break, so this stands for an absent key.
    static const QString Absent = QStringLiteral("\n");
    QList<ConfigWrite> writes;
    const auto write = [&](const QString &key, const QString &value) {
        const QString stored = before.value(RecentSection, key, Absent);
        if (stored != value && !(value.isEmpty() && stored == Absent))
            writes.append({RecentSection, key, value});
    };
    for (qsizetype i = 0; i < MaxRecentBooks; ++i) {
        const bool used = i < books.size();
        write(fileKey(i), used ? books[i].file : QString());
        write(pageKey(i), used ? QString::number(books[i].page) : QString());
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
