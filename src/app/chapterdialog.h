#pragma once

#include "pages/chaptertable.h"

#include <QDialog>

class QLabel;
class QTreeView;

// The book's chapters with the page each starts on: Enter or a double-click takes one.
class ChapterDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit ChapterDialog(QWidget *parent);

    // Lists chapters, paged by wordsPerPage, with currentChapter selected; the page of the
    // chapter chosen, 0 when the dialog was closed.
    qint32 ask(const ChapterTable &chapters, qsizetype currentChapter, qint32 wordsPerPage);

    // The list while the dialog asks: it is made for each asking and goes when it ends, since
    // a view keeps memory for every row it has laid out.
    QTreeView *list() const { return m_list; }

private:
    QLabel *m_count;
    QTreeView *m_list = nullptr;
    qint32 m_chosen = 0;
};
