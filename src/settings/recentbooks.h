#pragma once

#include "settings/configfile.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <optional>

inline constexpr QLatin1StringView RecentSection{"Recent"};
inline constexpr qsizetype MaxRecentBooks = 10;

// A book shown lately and the page it was left on.
struct RecentBook
{
    QString file;
    qint32 page = 1;

    bool operator==(const RecentBook &) const = default;
};

// The most recent first; entries whose page does not convert are passed over.
QList<RecentBook> readRecentBooks(const ConfigFile::Snapshot &snapshot);

// Writes "File" and "Page" of section "Config" and, when the file is listed, puts it at the head
// of the recent books with that page, or with keptPage when given (the book is shown at its
// start while the place it was left at is still on offer), all in one replace. Throws AppError
// naming the file when its name cannot be stored, before anything is written.
void recordPosition(ConfigFile &config, const QString &file, qint32 page, bool listed,
                    std::optional<qint32> keptPage = std::nullopt);

// Takes the file off the recent books.
void forgetRecentBook(ConfigFile &config, const QString &file);
