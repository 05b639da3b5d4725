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

    // Lists chapters with currentChapter selected; the page of the chapter chosen, 0 when the
    // dialog was closed.
    qint32 ask(const QList<Chapter> &chapters, qsizetype currentChapter);

    QLabel *countLine() const { return m_count; }
    QTreeWidget *list() const { return m_list; }

private:
    QLabel *m_count;
    QTreeWidget *m_list;
    qint32 m_chosen = 0;
};
