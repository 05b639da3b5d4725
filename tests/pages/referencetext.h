#pragma once

#include <QByteArray>
#include <QString>

// The plain definition of a page, for comparison with the one-pass engine: the whole file
// normalised, decided and decoded in one simple loop, then cut. Pairs and 0x80 read as code
// page 936, four-byte sequences as glibc's GB18030 converter reads them. A byte-order mark
// settles UTF-8 or UTF-16 and is no part of the text.

// The normalised, decoded text of a file's bytes.
QString referenceText(const QByteArray &file);

// Whether the file's bytes read as UTF-8.
bool referenceReadsUtf8(const QByteArray &file);

// Whether the file's bytes, no UTF-8, read as Big5: the detector's word on the window.
bool referenceReadsBig5(const QByteArray &file);

struct ReferencePage
{
    qint64 length;
    qint32 pageCount;
    QString text;
};

ReferencePage referencePage(const QString &text, qint32 page, qint32 wordsPerPage);

// What glibc's GB18030 converter makes of one four-byte sequence; empty when it has no
// character for it.
QString glibcGb18030(const QByteArray &sequence);

// What Qt's own GBK decoder makes of one lead and trail pair, or of one byte.
QString qtGbk(const QByteArray &bytes);

// What Qt's own Big5 decoder makes of one lead and trail pair.
QString qtBig5(const QByteArray &bytes);
