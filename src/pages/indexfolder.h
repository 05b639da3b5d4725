#pragma once

#include "pages/indexfile.h"

#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

// The indexes of the books read last, in a folder kept between runs: a file for each part of
// the index of a book in the code page chosen. The files are written on a thread of their own,
// so that no page turn waits for the disk, each replacing the old one by a rename; a use marks
// a file, and past the bound the files used longest ago go. A folder that cannot be made or
// written costs its files alone.
class IndexFolder final
{
public:
    explicit IndexFolder(const QString &folder) : m_folder(folder) {}
    // Writes what is pending first.
    ~IndexFolder();
    IndexFolder(const IndexFolder &) = delete;
    IndexFolder &operator=(const IndexFolder &) = delete;

    // The part kept for the book at path in that choice, as its file holds it.
    std::optional<BookIndex> load(const QString &path, TextEncoding chosen, IndexPart part) const;
    // Puts bytes made by indexFileBytes for that part of that book in place of its file.
    void save(const QString &path, TextEncoding chosen, IndexPart part, QByteArray bytes);

private:
    QString fileOf(const QString &path, TextEncoding chosen, IndexPart part) const;
    void run();

    const QString m_folder;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    // The newest bytes of each file, in the order they came: the order of their uses.
    std::vector<std::pair<QString, QByteArray>> m_pending;
    bool m_stopping = false;
    std::thread m_thread;
};
