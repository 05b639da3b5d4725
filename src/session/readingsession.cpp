#include "session/readingsession.h"

#include "base/filesystem.h"
#include "base/nativepath.h"
#include "pages/pageengine.h"
#include "pages/pageindex.h"
#include "pages/pagetemplate.h"
#include "pages/scriptconversion.h"
#include "pages/textsearch.h"
#include "session/bookreading.h"
#include "settings/configfile.h"
#include "settings/deferredsync.h"

#include <QDateTime>
#include <algorithm>

ReadingSession::ReadingSession(QString configPath, QString aboutTextPath, Display display,
                               QObject *parent)
    : QObject(parent), m_configPath(std::move(configPath)),
      m_aboutTextPath(std::move(aboutTextPath)), m_display(std::move(display))
{
}

BookRecord ReadingSession::record() const
{
    return bookRecord(ConfigFile(m_configPath).snapshot(), m_state.CurrentFile);
}

ChapterTable ReadingSession::chapters() const
{
    return bookChapters(m_state.CurrentFile, encodingOf(record()));
}

void ReadingSession::showPage(const QString &file, qint32 page)
{
    // The place in the book left is on disk before another book is recorded.
    if (file != m_state.CurrentFile)
        flushPendingSyncs();
    {
        ConfigFile config(m_configPath);
        // The program's own About text is no book the reader chose; a book opened at its start
        // keeps its recorded page while its place is on offer.
        const bool offered = m_offer && m_offer->file == file && page == 1;
        // The length of the book shown goes with its next position, in the same write.
        recordPosition(config, file, page, isExistingFile(file) && file != m_aboutTextPath,
                       offered ? std::optional<qint32>(m_offer->page) : std::nullopt,
                       file == m_state.CurrentFile ? std::optional<qint64>(m_textLength)
                                                   : std::nullopt);
    }
    // Tested again after the write, which may have made the very file asked for.
    if (!isExistingFile(file))
        return;
    const BookRecord record = bookRecord(ConfigFile(m_configPath).snapshot(), file);
    const TextPage text = loadPage(file, page, m_state.WordsPerPage, encodingOf(record));
    m_state.PageCount = text.pageCount;
    m_state.CurrentFile = file;
    // Converted once cut: the page numbers and counts stay those of the file, and the place
    // and reading aloud go by what is shown.
    m_pageText = convertScript(text.text, conversionOf(record));
    m_textLength = text.length;
    m_shownFirst = pageStart(page, m_state.WordsPerPage);
    ++m_shownPages;
    if (m_place.file != file)
        m_place = {file, -1, -1};
    m_place.seen = -1;
    m_anchor = {};
    m_display.showPage(page);
}

// The page becomes the current one only once it could be recorded: a turn that fails leaves
// the number where it was.
void ReadingSession::showAt(const QString &file, qint32 page)
{
    // A turn in a book that can no longer be read says so, and its page and place stay.
    if (file == m_state.CurrentFile)
        requireReadableFile(file);
    showPage(file, page);
    m_state.CurrentPage = page;
    updateOffer();
}

void ReadingSession::showAtPlace(const QString &file, qint32 page, std::optional<qint64> offset)
{
    showAt(file, page);
    if (offset && pageOf(*offset, m_state.WordsPerPage) == page) {
        m_place.saved = *offset;
        scrollToPlace(*offset);
    }
}

// The page a book was left on is its recorded page, else the page of its place; the place
// counts only inside that page.
std::optional<ReadingSession::KnownPlace> ReadingSession::knownPlace(const QString &file) const
{
    const BookRecord record = bookRecord(ConfigFile(m_configPath).snapshot(), file);
    std::optional<qint32> page;
    if (record.page)
        page = qMax(*record.page, 1);
    else if (record.offset)
        page = pageOf(*record.offset, m_state.WordsPerPage);
    if (!page)
        return std::nullopt;
    const std::optional<qint64> offset = record.offset;
    return KnownPlace{
        *page, offset && pageOf(*offset, m_state.WordsPerPage) == *page ? offset : std::nullopt};
}

void ReadingSession::resume(const QString &file)
{
    const std::optional<KnownPlace> known = knownPlace(file);
    showAtPlace(file, known ? known->page : 1, known ? known->offset : std::nullopt);
}

void ReadingSession::openAtStart(const QString &file)
{
    offerAndShowStart(file, knownPlace(file));
}

void ReadingSession::offerAndShowStart(const QString &file, std::optional<KnownPlace> known)
{
    if (known && known->page > 1)
        m_offer = ResumeOffer{file, known->page, known->offset};
    else
        m_offer.reset();
    try {
        showAt(file, 1);
    } catch (...) {
        m_offer.reset();
        updateOffer();
        throw;
    }
}

void ReadingSession::reopen(const QString &file, qint32 page)
{
    const std::optional<KnownPlace> known = knownPlace(file);
    if (page == 1 && known && known->page > 1) {
        offerAndShowStart(file, known);
        return;
    }
    const BookRecord record = bookRecord(ConfigFile(m_configPath).snapshot(), file);
    showAtPlace(file, page, record.offset);
}

void ReadingSession::next()
{
    if (m_state.CurrentPage < m_state.PageCount)
        showAt(m_state.CurrentFile, m_state.CurrentPage + 1);
}

void ReadingSession::previous()
{
    if (m_state.CurrentPage > 1)
        showAt(m_state.CurrentFile, m_state.CurrentPage - 1);
}

// Redrawn at the same line, whatever the new style makes of the page's height; after a new page
// size, on the page that now holds that line.
void ReadingSession::refresh()
{
    const qint64 place = topOffset();
    const qint32 page = m_state.CurrentFile.isEmpty() || pageFirst() == m_shownFirst
                            ? m_state.CurrentPage
                            : pageOf(place, m_state.WordsPerPage);
    if (page == m_state.CurrentPage)
        showPage(m_state.CurrentFile, page);
    else
        showAt(m_state.CurrentFile, page);
    scrollToPlace(place);
}

void ReadingSession::goToOffset(qint64 offset)
{
    showAt(m_state.CurrentFile, pageOf(offset, m_state.WordsPerPage));
    scrollToPlace(offset);
}

void ReadingSession::returnToPlace()
{
    if (!m_offer || m_offer->file != m_state.CurrentFile)
        return;
    const ResumeOffer offer = *std::exchange(m_offer, std::nullopt);
    showAtPlace(offer.file, offer.page, offer.offset);
}

void ReadingSession::chooseReading(QString BookRecord::*field, const QString &name)
{
    if (m_state.CurrentFile.isEmpty())
        return;
    BookRecord chosen = record();
    chosen.*field = name;
    {
        ConfigFile config(m_configPath);
        recordReading(config, chosen.file, chosen.encoding, chosen.conversion);
    }
    refresh();
}

void ReadingSession::updateOffer()
{
    if (m_offer && (m_offer->file != m_state.CurrentFile || m_state.CurrentPage != 1))
        m_offer.reset();
    Q_EMIT offerChanged();
}

qint64 ReadingSession::pageFirst() const
{
    return pageStart(m_state.CurrentPage, m_state.WordsPerPage);
}

qint64 ReadingSession::topOffset() const
{
    return m_place.file == m_state.CurrentFile && m_place.seen >= 0 ? m_place.seen : m_shownFirst;
}

double ReadingSession::readPercent() const
{
    return m_textLength > 0 ? 100.0 * double(qMin(topOffset(), m_textLength)) / double(m_textLength)
                            : 100.0;
}

// The shown text's start is the page's own top, even where the parser dropped a line end that
// the page begins with (the LF of a CR LF the page boundary split).
qint64 ReadingSession::placeOfShown(qint64 shownOffset) const
{
    return shownOffset <= 0 ? m_shownFirst
                            : m_shownFirst + pageOffsetOfShown(m_pageText, shownOffset);
}

// The view puts a line scrolled to in the visual line that holds it and then reports that
// line's start: while the view stands there, the place is the line scrolled to, so that a font
// that wraps the text anew moves no place back.
qint64 ReadingSession::placeOfViewTop(qint64 shownOffset)
{
    const qint64 place = placeOfShown(shownOffset);
    if (m_anchor.place < 0)
        return place;
    if (m_anchor.top < 0 && place <= m_anchor.place)
        m_anchor.top = place;
    if (place == m_anchor.top)
        return m_anchor.place;
    m_anchor = {};
    return place;
}

void ReadingSession::viewTopAt(qint64 shownOffset)
{
    const qint64 place = placeOfViewTop(shownOffset);
    const bool steady = place == m_place.seen;
    m_place.seen = place;
    if (steady && placeAddsToPage(place))
        keepPlace(place);
}

void ReadingSession::noteViewTop(qint64 shownOffset)
{
    m_place.seen = placeOfViewTop(shownOffset);
}

void ReadingSession::keepSeenPlace()
{
    if (m_place.seen >= 0 && placeAddsToPage(m_place.seen))
        keepPlace(m_place.seen);
}

// The page itself is kept with every turn: the top of a page is worth a write only to replace a
// place inside that page. Nothing is kept while an earlier place is on offer.
bool ReadingSession::placeAddsToPage(qint64 place) const
{
    const qint64 first = m_shownFirst;
    const bool savedInPage = m_place.saved >= first && m_place.saved < first + m_pageText.size();
    return place != m_place.saved && !m_offer && (place != first || savedInPage);
}

void ReadingSession::keepPlace(qint64 offset)
{
    ConfigFile config(m_configPath);
    recordPlace(config, m_state.CurrentFile, offset);
    m_place.saved = offset;
}

void ReadingSession::scrollToPlace(qint64 offset)
{
    const qint64 first = m_shownFirst;
    if (offset <= first || offset >= first + m_pageText.size())
        return;
    const qint64 shown = shownLength(QStringView(m_pageText).first(offset - first));
    if (shown == 0)
        return;
    m_place.seen = offset;
    m_anchor = {offset, -1};
    m_display.scrollTo(shown);
}

QString ReadingSession::lineAt(qint64 offset) const
{
    const qint64 at = offset - m_shownFirst;
    if (m_state.CurrentFile.isEmpty() || at < 0 || at >= m_pageText.size())
        return {};
    QStringView line = QStringView(m_pageText).sliced(at);
    const auto end =
        std::find_if(line.begin(), line.end(), [](QChar c) { return c == u'\r' || c == u'\n'; });
    line = line.first(end - line.begin());
    return cutText(line.trimmed().toString(), MaxExcerptLength);
}

void ReadingSession::changeBookmarks(const std::function<void(QList<Bookmark> &)> &change)
{
    if (m_state.CurrentFile.isEmpty())
        return;
    QList<Bookmark> bookmarks = record().bookmarks;
    change(bookmarks);
    ConfigFile config(m_configPath);
    recordBookmarks(config, m_state.CurrentFile, bookmarks);
}

void ReadingSession::addBookmark(qint64 offset, const QString &note)
{
    const Bookmark bookmark{offset, QDateTime::currentDateTimeUtc().toString(Qt::ISODate),
                            lineAt(offset), note};
    changeBookmarks([&](QList<Bookmark> &bookmarks) {
        bookmarks.removeIf([offset](const Bookmark &other) { return other.offset == offset; });
        bookmarks.append(bookmark);
    });
}

void ReadingSession::removeBookmark(qint64 offset)
{
    changeBookmarks([offset](QList<Bookmark> &bookmarks) {
        bookmarks.removeIf([offset](const Bookmark &other) { return other.offset == offset; });
    });
}

void ReadingSession::setBookmarkNote(qint64 offset, const QString &note)
{
    changeBookmarks([&](QList<Bookmark> &bookmarks) {
        for (Bookmark &bookmark : bookmarks) {
            if (bookmark.offset == offset)
                bookmark.note = note;
        }
    });
}
