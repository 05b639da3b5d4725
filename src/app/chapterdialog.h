#pragma once

#include "pages/chaptertable.h"

#include <QDialog>

class ChapterModel;
class QLabel;
class QTreeView;

// The book's chapters with the page each starts on: Enter or a double-click takes one.
class ChapterDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit ChapterDialog(QWidget *parent);

    // Lists chapters, paged by wordsPerPage, with currentChapter selected; the page of the
    // chapter chosen, 0 when the dialog was closed. The list is let go of once it closes.
    qint32 ask(const ChapterTable &chapters, qsizetype currentChapter, qint32 wordsPerPage);

    QTreeView *list() const { return m_list; }

private:
    QLabel *m_count;
    ChapterModel *m_model;
    QTreeView *m_list;
    qint32 m_chosen = 0;
};
