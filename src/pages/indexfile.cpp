/*
 * Lays out an index file and reads it back. A file is a header (magic, version, part, choice,
 * path, stamp), then either the checkpoints or the chapter table, then the seal. Reading takes the
 * fields in exactly the order they were written and gives nothing as soon as one does not fit. The
 * stamp is only handed back: whether it still matches the book's file is for the caller to
 * compare.
 */
#include "pages/indexfile.h"

#include "pages/indexbytes.h"

#include <algorithm>

namespace {

constexpr char kMagic[] = "KavrinTXT index\n";
// Raised whenever what the file holds changes its meaning: a file of another version is none.
constexpr qint64 kFormatVersion = 1;

IndexWriter headerOf(const QString &path, TextEncoding chosen, const FileStamp &stamp,
                     IndexPart part)
{
    // readIndexFile reads these fields back one by one, so a change of order or width here needs
    // the same change there and a new kFormatVersion.
    IndexWriter out;
    out.bytes(kMagic);
    out.number(kFormatVersion);
    out.byte(quint8(part));
    out.byte(quint8(chosen));
    out.text(path);
    for (const qint64 field : {qint64(stamp.device), qint64(stamp.inode), stamp.size,
                               stamp.modifiedNs, stamp.changedNs, stamp.takenNs, stamp.stepNs})
        out.number(field);
    return out;
}

bool isEncoding(quint8 value)
{
    return value <= quint8(TextEncoding::Cp936);
}

std::optional<PageIndex> readPages(IndexReader &in, const FileStamp &stamp)
{
    // Kept as the raw byte until isEncoding has checked it below, since a damaged or foreign value
    // may name no encoding.
    const quint8 encoding = in.byte();
    PageIndex pages{TextEncoding(encoding), in.number(), {}};
    constexpr qsizetype kPointBytes = 2 * sizeof(qint64) + 1;
    const qint64 points = in.number();
    // Checked before the resize, so that a wrong count cannot ask for more points than the bytes
    // left could hold, at 17 bytes a point.
    if (!in.holds(points, kPointBytes))
        return std::nullopt;
    pages.checkpoints.resize(points);
    for (Checkpoint &point : pages.checkpoints) {
        point.offset = in.number();
        point.state.units = in.number();
        point.state.tail = LineTail(in.byte());
        if (!in.ok() || point.state.tail > LineTail::Lf || point.offset > stamp.size)
            return std::nullopt;
    }
    // A page is read from the last point before it, which the first, at the start, always is.
    const auto falling = [](const Checkpoint &before, const Checkpoint &after) {
        // Equal neighbours pass: offsets 0, 4096, 4096 are in order, while 0, 4096, 100 are not.
        // With the first offset not negative, this keeps all the later ones from being negative
        // too.
        return after.offset < before.offset || after.state.units < before.state.units;
    };
    const bool fits =
        isEncoding(encoding) && pages.encoding != TextEncoding::Undecided && pages.length >= 0 &&
        !pages.checkpoints.isEmpty() && pages.checkpoints.front().offset >= 0 &&
        pages.checkpoints.front().state.units == 0 &&
        std::adjacent_find(pages.checkpoints.cbegin(), pages.checkpoints.cend(), falling) ==
            pages.checkpoints.cend();
    if (!fits)
        return std::nullopt;
    return pages;
}

} // namespace

QByteArray indexFileBytes(const QString &path, TextEncoding chosen, const FileStamp &stamp,
                          const PageIndex &pages)
{
    IndexWriter out = headerOf(path, chosen, stamp, IndexPart::Pages);
    out.byte(quint8(pages.encoding));
    out.number(pages.length);
    out.number(pages.checkpoints.size());
    for (const Checkpoint &point : pages.checkpoints) {
        out.number(point.offset);
        out.number(point.state.units);
        out.byte(quint8(point.state.tail));
    }
    return std::move(out).sealed();
}

QByteArray indexFileBytes(const QString &path, TextEncoding chosen, const FileStamp &stamp,
                          const ChapterTable &chapters)
{
    IndexWriter out = headerOf(path, chosen, stamp, IndexPart::Chapters);
    chapters.writeTo(out);
    return std::move(out).sealed();
}

std::optional<BookIndex> readIndexFile(QByteArrayView bytes, const QString &path,
                                       TextEncoding chosen, IndexPart part)
{
    IndexReader in(bytes);
    // The && chain reads from left to right and stops at the first mismatch. Comparing the whole
    // path also turns down a file whose name matches but which describes another book.
    const bool ours = in.expect(kMagic) && in.number() == kFormatVersion &&
                      in.byte() == quint8(part) && in.byte() == quint8(chosen) && in.text() == path;
    if (!ours)
        return std::nullopt;
    BookIndex book;
    // Braces evaluate their items from left to right, so the seven numbers land in the order
    // headerOf wrote them.
    book.stamp = {quint64(in.number()), quint64(in.number()), in.number(), in.number(),
                  in.number(),          in.number(),          in.number()};
    if (part == IndexPart::Pages)
        book.pages = readPages(in, book.stamp);
    else
        book.chapters = ChapterTable::readFrom(in);
    // Bytes left over mean that the part was not what its header says, even if each read
    // succeeded.
    if (!in.ok() || !in.atEnd() || (!book.pages && !book.chapters))
        return std::nullopt;
    return book;
}
