#pragma once

#include "app/readerfeature.h"
#include "pages/textsearch.h"

class ChapterDialog;
class FindDialog;
class GotoDialog;
class SearchRunner;
struct SearchRequest;

// Finding a place: a page by number, a chapter by its heading, a piece of text; and the page
// label's hint, the chapter and the share read at the top of the view.
class Finding final : public ReaderFeature
{
    Q_OBJECT

public:
    explicit Finding(const ReaderParts &parts);

    QList<Command> commands() override;

    // Each throws AppError as the page display does.
    void gotoPage();
    void showChapters();
    void openFind();
    void findMatch(SearchDirection direction);
    // Chapters by their headings, from the line at the top of the view.
    void nextChapter();
    void previousChapter();
    QString pageToolTip() const;

    GotoDialog *gotoDialog() const { return m_gotoDialog; }
    ChapterDialog *chapterDialog() const { return m_chapterDialog; }
    FindDialog *findDialog() const { return m_findDialog; }

private:
    void stepChapter(int direction);
    void showMatch(const SearchRequest &request, const SearchHit &hit);

    struct LastMatch
    {
        bool found = false;
        QString file;
        QString query;
        qint32 page = 0;
        qint64 start = 0;
        qint64 length = 0;
    };
    GotoDialog *m_gotoDialog;
    ChapterDialog *m_chapterDialog;
    FindDialog *m_findDialog;
    SearchRunner *m_searchRunner;
    LastMatch m_lastMatch;
};
