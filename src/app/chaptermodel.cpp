/*
 * Answers a view straight from the chapter table, converting the title or working out the page
 * each time a cell is asked for and caching neither. The marks are fixed when the model is made,
 * so the number of columns cannot change under a view.
 */
#include "app/chaptermodel.h"

#include <limits>

int ChapterModel::rowCount(const QModelIndex &parent) const
{
    // A view counts rows in int: a list beyond that shows its first ones.
    return parent.isValid()
               ? 0
               : int(qMin<qsizetype>(m_chapters.size(), std::numeric_limits<int>::max()));
}

int ChapterModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_marked.isEmpty() ? 2 : 3;
}

QVariant ChapterModel::data(const QModelIndex &index, int role) const
{
    // checkIndex turns away invalid and out-of-range indexes, so the row goes into the table below
    // without another test.
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (index.column() == 0)
        return convertScript(m_chapters.title(index.row()).toString(), m_conversion);
    if (index.column() == 2)
        return m_marked.contains(index.row()) ? QStringLiteral("★") : QString();
    return pageOf(m_chapters.offset(index.row()), m_wordsPerPage);
}

QVariant ChapterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList Titles = {QStringLiteral("章节"), QStringLiteral("页码"),
                                       QStringLiteral("书签")};
    // value gives an empty string for a section outside the list, where plain indexing would be
    // out of range.
    return Titles.value(section);
}
