/*
 * Records the current book and page, and keeps a list of recent books under numbered keys. Changes
 * to the list share one path: read it from the snapshot inside the update callback, alter the
 * copy, and let listWrites work out which keys differ. Since unusable entries are skipped on
 * reading, a rewrite leaves them out too.
 */
#include "settings/recentbooks.h"

#include "base/apperror.h"
#include "settings/configkeys.h"
#include "settings/initext.h"
#include "settings/numberedlist.h"
#include "settings/wholenumber.h"

namespace {

const QStringList Stems = {QStringLiteral("File"), QStringLiteral("Page")};

QList<ConfigWrite> listWrites(const QList<RecentBook> &books, const ConfigFile::Snapshot &before)
{
    QList<QStringList> rows;
    for (const RecentBook &book : books)
        rows.append({book.file, QString::number(book.page)});
    return numberedListWrites(RecentSection, Stems, rows, MaxRecentBooks, before);
}

// Works on its own copy, so callers can compare sizes afterwards to learn whether the file was
// listed.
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
        const QString file = snapshot.value(RecentSection, numberedKey(Stems[0], i), QString());
        // A gap does not end the list: with File1 and File3 stored, both books are read, and the
        // next rewrite numbers them 1 and 2.
        if (file.isEmpty() || without(books, file).size() != books.size())
            continue;
        // A missing page reads as empty text, which toWholeNumber refuses; the throw comes before
        // the append, so just this entry is lost.
        try {
            books.append(
                {file, toWholeNumber(snapshot.value(RecentSection, numberedKey(Stems[1], i), {}))});
        } catch (const AppError &) {
        }
    }
    return books;
}

void recordPosition(ConfigFile &config, const QString &file, qint32 page, bool listed,
                    std::optional<qint32> keptPage)
{
    if (!iniStorable(ConfigSection, ConfigKeys::File.name, file))
        throw AppError(QStringLiteral("无法记录文件名：") + file);
    config.update([&](const ConfigFile::Snapshot &snapshot) {
        QList<ConfigWrite> writes{{ConfigSection, ConfigKeys::File.name, file},
                                  {ConfigSection, ConfigKeys::Page.name, QString::number(page)}};
        if (listed) {
            QList<RecentBook> books = without(readRecentBooks(snapshot), file);
            // The kept page affects the list alone: page 1 with keptPage 57 stores 1 as the
            // current page and 57 in the list.
            books.prepend({file, keptPage.value_or(page)});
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
        // Equal sizes mean the file was not listed, so nothing is written; otherwise the later
        // books move up one number and the last one's keys are emptied.
        return kept.size() == books.size() ? QList<ConfigWrite>() : listWrites(kept, snapshot);
    });
}
