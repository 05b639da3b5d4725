/*
 * Ties the two bookmark dialogs to the reading session. One command stores the line at the top of
 * the view with a note, the other lists the record's bookmarks and jumps to the one chosen; both
 * do nothing while no file is open. Deletions and note edits made in the list reach the session at
 * once through the callbacks given to it here.
 */
#include "app/bookmarks.h"

#include "app/bookmarkdialog.h"
#include "app/bookmarklist.h"
#include "pages/pageengine.h"
#include "pages/pageindex.h"
#include "session/bookreading.h"
#include "session/readingsession.h"

Bookmarks::Bookmarks(const ReaderParts &parts)
    : ReaderFeature(parts), m_addDialog(new BookmarkDialog(parts.window)),
      m_listDialog(new BookmarkList(
          [session = parts.session](qint64 offset) { session->removeBookmark(offset); },
          [session = parts.session](qint64 offset, const QString &note) {
              session->setBookmarkNote(offset, note);
          },
          parts.window))
{
}

QList<Command> Bookmarks::commands()
{
    return {
        {"AddBookmark", QStringLiteral("添加书签(&K)..."), QKeySequence(Qt::CTRL | Qt::Key_D),
         [this] { addBookmark(); }},
        {"Bookmarks", QStringLiteral("书签列表(&J)..."), QKeySequence(Qt::CTRL | Qt::Key_B),
         [this] { showBookmarks(); }},
    };
}

void Bookmarks::addBookmark()
{
    ReadingSession &session = *m_parts.session;
    if (session.state().CurrentFile.isEmpty())
        return;
    // Taken once, before the dialog runs, so the excerpt shown and the offset stored belong to the
    // same line.
    const qint64 place = session.topOffset();
    if (const std::optional<QString> note = m_addDialog->ask(session.lineAt(place)))
        session.addBookmark(place, *note);
}

void Bookmarks::showBookmarks()
{
    ReadingSession &session = *m_parts.session;
    if (session.state().CurrentFile.isEmpty())
        return;
    const BookRecord record = session.record();
    const ChapterTable chapters = bookChapters(record.file, encodingOf(record));
    QList<BookmarkRow> rows;
    for (const Bookmark &bookmark : record.bookmarks) {
        // The page is worked out from the offset at the current WordsPerPage, so its number
        // follows a change of page size while the bookmark's place stays.
        rows.append({bookmark.offset, pageOf(bookmark.offset, session.state().WordsPerPage),
                     chapterTitleAt(chapters, bookmark.offset, record), bookmark.excerpt,
                     bookmark.note, bookmark.made});
    }
    if (const std::optional<qint64> chosen = m_listDialog->ask(rows))
        session.goToOffset(*chosen);
}
