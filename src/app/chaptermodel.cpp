#include "app/chaptermodel.h"

#include <limits>

qint32 ChapterModel::page(int row) const
{
    return pageOf(m_chapters.offset(row), m_wordsPerPage);
}

int ChapterModel::rowCount(const QModelIndex &parent) const
{
    // A view counts rows in int: a list beyond that shows its first ones.
    return parent.isValid()
               ? 0
               : int(qMin<qsizetype>(m_chapters.size(), std::numeric_limits<int>::max()));
}

int ChapterModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant ChapterModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (index.column() == 0)
        return m_chapters.title(index.row()).toString();
    return page(index.row());
}

QVariant ChapterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("章节") : QStringLiteral("页码");
}
