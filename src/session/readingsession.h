#pragma once

#include "pages/chaptertable.h"
#include "session/readerstate.h"
#include "settings/bookrecords.h"

#include <QObject>
#include <functional>
#include <optional>

// What is read: the book, its page and the place in it (the line at the top of the view), how
// it is read, the page's text, and the place offered back when a book is opened at its start.
// It records all of it in the book's record; the window shows what it is told and says where
// its view's top stands. Operations throw AppError as the page display does.
class ReadingSession final : public QObject
{
    Q_OBJECT

public:
    // How the window shows the session's page: showPage writes the page shown (its number
    // given) from its top; scrollTo puts the character at that offset of the shown text at the
    // top of the view.
    struct Display
    {
        std::function<void(qint32 page)> showPage;
        std::function<void(qint64 shownOffset)> scrollTo;
    };

    // A book opened at its start whose later place is offered until the reader moves on.
    struct ResumeOffer
    {
        QString file;
        qint32 page = 0;
        std::optional<qint64> offset;
    };

    ReadingSession(QString configPath, QString aboutTextPath, Display display,
                   QObject *parent = nullptr);

    const ReaderState &state() const { return m_state; }
    const QString &configPath() const { return m_configPath; }
    void setWordsPerPage(qint32 words) { m_state.WordsPerPage = words; }
    void setSidebarShown(bool shown) { m_state.SidebarShown = shown; }
    void setStartupDone() { m_state.StartupDone = true; }

    // The page shown as the view shows it (its script converted), the book's length in the
    // file's characters, and how many pages have been shown, so that an answer of the view can
    // tell whether it is still about the page it was asked of.
    const QString &pageText() const { return m_pageText; }
    qint64 textLength() const { return m_textLength; }
    quint64 shownPages() const { return m_shownPages; }

    // The record of the book shown, as Config.ini holds it now.
    BookRecord record() const;
    // The chapters of the book shown, read as its record says.
    ChapterTable chapters() const;

    // Records the file and page, reads the page and has it shown; nothing is shown when the
    // file does not exist once recorded.
    void showPage(const QString &file, qint32 page);
    // Makes page the current one and shows it.
    void showAt(const QString &file, qint32 page);
    // Shows the page with the line at offset, when it lies on that page, at the top.
    void showAtPlace(const QString &file, qint32 page, std::optional<qint64> offset);
    // Opens a book where it was left when its place is known, else at page 1.
    void resume(const QString &file);
    // Opens a book at page 1, offering the place it was left at, if any.
    void openAtStart(const QString &file);
    // The last file at the page Config.ini keeps, its place offered again when that is page 1
    // while its record holds a later one.
    void reopen(const QString &file, qint32 page);
    void next();
    void previous();
    // The current page again, at the same line.
    void refresh();
    // The page of the character at offset, that line at the top.
    void goToOffset(qint64 offset);
    // Goes back to the place on offer.
    void returnToPlace();
    // Keeps a choice of how the book is read and shows it so.
    void chooseReading(QString BookRecord::*field, const QString &name);

    const std::optional<ResumeOffer> &offer() const { return m_offer; }

    // The first characters of the line at offset on the page shown, as shown; empty off it.
    QString lineAt(qint64 offset) const;
    // Bookmarks of the book shown, kept in its record: one a place, a new one at a place that
    // has one taking its place.
    void addBookmark(qint64 offset, const QString &note);
    void removeBookmark(qint64 offset);
    void setBookmarkNote(qint64 offset, const QString &note);

    // The place: the offset in the book of the line at the top of the view.
    qint64 topOffset() const;
    // How much of the book lies above the top of the view, by characters, in percent.
    double readPercent() const;
    // The place in the book of the offset shownOffset in the page's shown text.
    qint64 placeOfShown(qint64 shownOffset) const;
    // The view's top stands at shownOffset; once it stands still the place is kept.
    void viewTopAt(qint64 shownOffset);
    // The view's top as last seen, kept without waiting for it to stand still.
    void noteViewTop(qint64 shownOffset);
    void keepSeenPlace();
    // Scrolls the view so that the line at offset, when on the page shown, is at the top.
    void scrollToPlace(qint64 offset);

    // The window is going: answers the view still gives are not acted on.
    void leave() { m_leaving = true; }
    bool leaving() const { return m_leaving; }

Q_SIGNALS:
    // The place on offer came or went.
    void offerChanged();

private:
    struct KnownPlace
    {
        qint32 page;
        std::optional<qint64> offset; // inside that page
    };
    std::optional<KnownPlace> knownPlace(const QString &file) const;
    void offerAndShowStart(const QString &file, std::optional<KnownPlace> known);
    void updateOffer();
    qint64 placeOfViewTop(qint64 shownOffset);
    void changeBookmarks(const std::function<void(QList<Bookmark> &)> &change);
    bool placeAddsToPage(qint64 place) const;
    void keepPlace(qint64 offset);
    qint64 pageFirst() const;

    const QString m_configPath;
    const QString m_aboutTextPath;
    const Display m_display;
    ReaderState m_state;
    QString m_pageText;
    qint64 m_textLength = 0;
    // Where the page shown begins in the book, as it was cut.
    qint64 m_shownFirst = 0;
    quint64 m_shownPages = 0;
    struct Place
    {
        QString file;
        qint64 seen = -1;  // at the top of the view at the last look
        qint64 saved = -1; // as stored
    };
    Place m_place;
    // A line scrolled to, and the top the view first reported for it.
    struct Anchor
    {
        qint64 place = -1;
        qint64 top = -1;
    };
    Anchor m_anchor;
    std::optional<ResumeOffer> m_offer;
    bool m_leaving = false;
};
