#pragma once

#include <QString>

enum class NovelEncoding
{
    Gbk,
    Utf8,
    Utf16Le, // after its byte-order mark
    Big5     // the text in traditional characters
};

// The converter's name of the code page, for Qt and iconv alike.
const char *codecName(NovelEncoding encoding);

// A synthetic novel of about `bytes` bytes: Chinese paragraphs with some ASCII, their line
// ends mixed CR LF, LF and lone CR, a chapter heading line before every few dozen of them. The same
// seed gives the same file.
void writeNovel(const QString &path, NovelEncoding encoding, qint64 bytes, quint32 seed = 1);

// A GBK book of `chapters` chapters of one short line each: the longest chapter list.
void writeChapterBook(const QString &path, qint32 chapters);

// The file name the benchmark and the generator use for a novel of that kind and size.
QString novelFileName(NovelEncoding encoding, qint64 megabytes);
