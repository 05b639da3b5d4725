#pragma once

#include "pages/chaptertable.h"
#include "pages/pageengine.h"

#include <QAbstractTableModel>

// The chapters as two columns, the title and the page it starts on, read from the table as the
// view draws them: a row costs nothing until it shows.
class ChapterModel final : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    void show(const ChapterTable &chapters, qint32 wordsPerPage);
    // Lets go of the table, so that a closed list holds no memory.
    void release();

    qint32 page(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    ChapterTable m_chapters;
    qint32 m_wordsPerPage = kFallbackWordsPerPage;
};
