#pragma once

#include "pages/textdecoder.h"

#include <QString>
#include <atomic>

enum class SearchDirection : quint8
{
    Forward, // the first match starting at `from` or after
    Backward // the last match starting before `from`
};

struct SearchHit
{
    bool found = false;
    bool cancelled = false; // the search was stopped before it knew
    bool wrapped = false;   // none lay that way: the hit is the first from the other end
    qint64 start = 0;       // UTF-16 offset in the normalised text
    qint64 length = 0;      // UTF-16 units
    qint32 page = 0;        // the page the match starts on
    qint64 shownStart = 0;  // its offset in the text the page's pre block shows
};

// Searches the decoded text of the file for query, ASCII letters matching in either case,
// wrapping at the end, in the code page given or the one the engine picks, in time linear in
// the text and the query. Setting `cancel` from another thread stops it within a block: it then
// returns no hit, cancelled. Throws AppError when the file cannot be read.
SearchHit findText(const QString &path, const QString &query, qint64 from,
                   SearchDirection direction, qint32 wordsPerPage,
                   TextEncoding encoding = TextEncoding::Undecided,
                   const std::atomic<bool> *cancel = nullptr);

// The length of the text a pre block shows for the start of a page: the HTML parser reads
// CR LF and a lone CR as one line break and drops a line break right after the opening tag.
qsizetype shownLength(QStringView pageStart);
