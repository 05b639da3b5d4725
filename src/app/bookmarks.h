#pragma once

#include "app/readerfeature.h"

class BookmarkDialog;
class BookmarkList;

// Bookmarks: the line at the top of the view kept with a note (添加书签, Ctrl+D), and the list of
// the book's bookmarks to go back to (书签列表, Ctrl+B).
class Bookmarks final : public ReaderFeature
{
    Q_OBJECT

public:
    explicit Bookmarks(const ReaderParts &parts);

    QList<Command> commands() override;

    // Each throws AppError as the page display does.
    void addBookmark();
    void showBookmarks();

    BookmarkDialog *addDialog() const { return m_addDialog; }
    BookmarkList *listDialog() const { return m_listDialog; }

private:
    BookmarkDialog *m_addDialog;
    BookmarkList *m_listDialog;
};
