#pragma once

#include "pages/chaptertable.h"
#include "pages/scriptconversion.h"

#include <QDialog>
#include <QSet>

class QLabel;
class QTableView;

// The book's chapters with the page each starts on: Enter or a double-click takes one.
class ChapterDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit ChapterDialog(QWidget *parent);

    // Lists chapters, paged by wordsPerPage and their titles in the script the page is shown
    // in, with currentChapter selected; the index of the chapter chosen, -1 when the dialog
    // was closed.
    // marked: the rows of the chapters that hold a bookmark.
    qsizetype ask(const ChapterTable &chapters, qsizetype currentChapter, qint32 wordsPerPage,
                  ScriptConversion conversion, QSet<qsizetype> marked = {});

    QLabel *countLine() const { return m_count; }
    // The list while the dialog asks: it is made for each asking and goes when it ends, since
    // a view keeps memory for every row it has laid out.
    QTableView *list() const { return m_list; }

private:
    QLabel *m_count;
    QTableView *m_list = nullptr;
    qsizetype m_chosen = -1;
};
