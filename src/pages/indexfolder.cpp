/*
 * Stores each part of a book's index in a file of its own, named after the book's path, the chosen
 * encoding and the part. load() reads on the caller's thread, while save() only queues the bytes
 * for one background thread, started by the first save. That thread writes the queue in batches
 * and then trims the folder. m_mutex guards the queue and the stop flag. A file's modification
 * time serves as its time of last use, so both loading and saving renew it.
 */
#include "pages/indexfolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <utility>

namespace {

QString suffixOf(IndexPart part)
{
    return part == IndexPart::Pages ? QStringLiteral(".pages") : QStringLiteral(".chapters");
}

// Marks the file as used now, to the nanosecond, so that uses in quick succession stay in order.
void markUsed(const QString &file)
{
    timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Access time and modification time; keepLastUsed sorts by the second.
    const timespec times[2] = {now, now};
    ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0);
}

bool write(const QString &file, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and puts it in place on commit, so load() finds the old
    // file or the new one, never half of one; if a step fails, the old one stays.
    QSaveFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

// Removes the files of that part beyond the bound, those used longest ago.
void keepLastUsed(const QString &folder, IndexPart part)
{
    const QDir dir(folder);
    QList<std::pair<qint64, QString>> files;
    for (const QString &name : dir.entryList({u'*' + suffixOf(part)}, QDir::Files)) {
        const QString file = dir.filePath(name);
        struct stat status;
        if (::stat(QFile::encodeName(file).constData(), &status) == 0)
            files.append({status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec, file});
    }
    if (files.size() <= kKeptIndexes)
        return;
    // Newest first, so everything from kKeptIndexes on was used longest ago. The bound holds for
    // each part apart: chapter files do not push out page files.
    std::sort(files.begin(), files.end(), std::greater<>());
    for (qsizetype at = kKeptIndexes; at < files.size(); ++at)
        QFile::remove(files[at].second);
}

} // namespace

IndexFolder::~IndexFolder()
{
    {
        // Set under the lock, so the thread cannot miss it between testing its condition and going
        // to sleep. The join then waits until the saves still queued are written.
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

std::optional<BookIndex> IndexFolder::load(const QString &path, TextEncoding chosen,
                                           IndexPart part) const
{
    const QString name = fileOf(path, chosen, part);
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<BookIndex> book = readIndexFile(file.readAll(), path, chosen, part);
    if (book)
        markUsed(name);
    return book;
}

void IndexFolder::save(const QString &path, TextEncoding chosen, IndexPart part, QByteArray bytes)
{
    QString file = fileOf(path, chosen, part);
    const std::lock_guard lock(m_mutex);
    // A newer save of the same file replaces one still waiting, so only the latest bytes reach the
    // disk.
    std::erase_if(m_pending, [&](const auto &pending) { return pending.first == file; });
    m_pending.emplace_back(std::move(file), std::move(bytes));
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
    m_wake.notify_one();
}

QString IndexFolder::fileOf(const QString &path, TextEncoding chosen, IndexPart part) const
{
    const QByteArrayView units(reinterpret_cast<const char *>(path.utf16()),
                               path.size() * qsizetype(sizeof(char16_t)));
    // A hash gives a name of fixed length without slashes, whatever the path holds. The name ends
    // in the choice's number and the part, so each combination has its own file.
    const QByteArray key = QCryptographicHash::hash(units, QCryptographicHash::Sha1).toHex();
    return m_folder + u'/' + QString::fromLatin1(key) + u'-' + QString::number(int(chosen)) +
           suffixOf(part);
}

void IndexFolder::run()
{
    // The thread's own copy: text shared with the caller's thread would be released on both.
    const QString folder(m_folder.constData(), m_folder.size());
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
        // Tests the queue, not m_stopping: when asked to stop, the thread still writes what is
        // pending and leaves only once nothing is.
        if (m_pending.empty())
            return;
        // Takes the whole queue and lets go of the lock, so that save() does not wait for the
        // disk; what arrives meanwhile is found on the next round.
        const std::vector<std::pair<QString, QByteArray>> files = std::exchange(m_pending, {});
        lock.unlock();
        QDir().mkpath(folder);
        for (const auto &[file, bytes] : files) {
            if (write(file, bytes))
                markUsed(file);
        }
        for (const IndexPart part : {IndexPart::Pages, IndexPart::Chapters})
            keepLastUsed(folder, part);
        lock.lock();
    }
}
