#pragma once

#include "pages/pageindex.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// The file of one part of the index of the book at path in the code page chosen: the book it
// describes and the stamp of the file it was learnt from before the part itself.
QByteArray indexFileBytes(const QString &path, TextEncoding chosen, const FileStamp &stamp,
                          const PageIndex &pages);
QByteArray indexFileBytes(const QString &path, TextEncoding chosen, const FileStamp &stamp,
                          const ChapterTable &chapters);

// The stamp and the part that bytes hold for the book at path in that choice; none when they
// are no such file of this format, or one of another book.
std::optional<BookIndex> readIndexFile(QByteArrayView bytes, const QString &path,
                                       TextEncoding chosen, IndexPart part);
