#pragma once

#include "pages/blockcounter.h"

#include <QByteArray>
#include <QString>

// The bytes from the first one of 0x80 or above that settle the code page.
constexpr qsizetype kUtf8Window = 64 * 1024;
// A block and the longest character that may start in its last byte.
constexpr qsizetype kStepBytes = kBlockBytes + 3;
// The blanks after a part's bytes.
constexpr qsizetype kPartEndBytes = 2;

// What tells a regular file from the one it was, as git tells a file from the one it indexed:
// where it lives, its size and its times, and when they were read (the file system's clock
// and its step, which is the step of those times).
struct FileStamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    qint64 takenNs = 0;
    qint64 stepNs = 0;

    // The same file with the same times, as far as a stamp can tell.
    bool sameFileAs(const FileStamp &other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modifiedNs == other.modifiedNs && changedNs == other.changedNs;
    }
    // The last change lies a whole step before the stamp was taken, so any later change gives
    // other times: what was read with the stamp is what the file still holds while the times
    // stay. A change in the same step may leave the times as they were (git's "racy" rule).
    bool settled() const { return modifiedNs <= takenNs - stepNs && changedNs <= takenNs - stepNs; }
};

// Opened without waiting: a named pipe with no writer then reads as an empty text instead of
// holding up the reader until some other program opens it. A regular file is read at
// positions, so that its parts are read side by side; anything else as a stream that never
// waits for more. Throws AppError when the file cannot be opened or read.
class OpenFile final
{
public:
    explicit OpenFile(const QString &path);
    ~OpenFile();
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;

    bool stream() const { return m_stream; }
    qint64 size() const { return m_size; }
    // The file as opened; of a regular file only.
    const FileStamp &stamp() const { return m_stamp; }

    // Bytes at offset (a stream: the next ones); 0 at the end or, for a stream, when nothing
    // is there yet.
    qint64 read(char *into, qint64 count, qint64 offset) const;

private:
    const QString m_path;
    int m_fd = -1;
    bool m_stream = false;
    qint64 m_size = 0;
    FileStamp m_stamp;
};

// One reused buffer over the bytes [from, to) of the file: the bytes not yet taken, topped up
// chunk by chunk. Only the last part's bytes end the text; the others end right before the
// next part's cut (pages/filecuts.h), for which two blanks stand after them (kPartEndBytes):
// neither continues a character. In C4 E3 D6 | 0A a part ending in the lead D6 reads D6 20,
// so D6 stands alone (U+FFFD) as it does before the LF; without the blank it would wait for a
// trail. In UTF-16 the two make one unit, U+2020, which no high surrogate pairs with.
class ChunkReader final
{
public:
    ChunkReader(const OpenFile &file, qint64 from, qint64 to, qsizetype chunkBytes)
        : m_file(file), m_offset(from), m_to(to), m_endsText(file.stream() || to == kNever),
          m_chunkBytes(qMax<qsizetype>(chunkBytes, 1)),
          m_buffer(m_chunkBytes + kUtf8Window + 2 * kStepBytes + kPartEndBytes, Qt::Uninitialized)
    {
    }

    const uchar *data() const
    {
        return reinterpret_cast<const uchar *>(m_buffer.constData()) + m_begin;
    }
    qsizetype size() const { return m_end - m_begin; }
    // The file offset of data().
    qint64 position() const { return m_offset - size(); }
    // Nothing is left to read: data() holds the rest of the bytes.
    bool atEnd() const { return m_atEnd; }
    // data() holds the rest of the text.
    bool endsText() const { return m_atEnd && m_endsText; }
    // data() holds the rest of a part that another one follows.
    bool endsPart() const { return m_atEnd && !m_endsText; }
    void take(qsizetype count) { m_begin += count; }

    // Reads until `count` bytes are at hand or the bytes end.
    void fill(qsizetype count);

private:
    const OpenFile &m_file;
    qint64 m_offset;
    const qint64 m_to;
    const bool m_endsText;
    const qsizetype m_chunkBytes;
    QByteArray m_buffer;
    qsizetype m_begin = 0;
    qsizetype m_end = 0;
    bool m_atEnd = false;
};
