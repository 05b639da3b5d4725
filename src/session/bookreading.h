#pragma once

#include "pages/chaptertable.h"
#include "pages/scriptconversion.h"
#include "pages/textdecoder.h"

#include <QList>
#include <QString>

struct BookRecord;

// The code pages and conversions the context menu offers, each with its menu caption and the
// name Config.ini stores; the first of each is the default, stored as no name.
struct EncodingChoice
{
    QString caption;
    QString name;
    TextEncoding encoding;
};

struct ConversionChoice
{
    QString caption;
    QString name;
    ScriptConversion conversion;
};

const QList<EncodingChoice> &encodingChoices();
const QList<ConversionChoice> &conversionChoices();

// What a book's stored choices stand for; an unknown name is the default.
TextEncoding encodingOf(const BookRecord &record);
ScriptConversion conversionOf(const BookRecord &record);

// The title of the chapter that holds the text at offset, in the script the book is shown in;
// empty before the first heading.
QString chapterTitleAt(const ChapterTable &chapters, qint64 offset, const BookRecord &record);

// The conversion that undoes it, for a query typed as the reader sees the text.
ScriptConversion inverseOf(ScriptConversion conversion);
