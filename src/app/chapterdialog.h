#pragma once

#include "pages/chapterlist.h"

#include <QDialog>

class QLabel;
class QTreeWidget;

// The book's chapters with the page each starts on: Enter or a double-click takes one.
class ChapterDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit ChapterDialog(QWidget *parent);

    // Lists chapters with currentChapter selected; the index of the chapter chosen, -1 when the
    // dialog was closed.
    qsizetype ask(const QList<Chapter> &chapters, qsizetype currentChapter);

    QLabel *countLine() const { return m_count; }
    QTreeWidget *list() const { return m_list; }

private:
    QLabel *m_count;
    QTreeWidget *m_list;
    qsizetype m_chosen = -1;
};
