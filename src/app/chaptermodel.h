#pragma once

#include "pages/chaptertable.h"
#include "pages/pageengine.h"
#include "pages/scriptconversion.h"

#include <QAbstractTableModel>
#include <QSet>

// The chapters as two columns, the title (in the script the page is shown in) and the page it
// starts on, read from the table as the view draws them: a row costs nothing until it shows. A
// third column marks the chapters that hold a bookmark, when any does.
class ChapterModel final : public QAbstractTableModel
{
public:
    ChapterModel(ChapterTable chapters, qint32 wordsPerPage, ScriptConversion conversion,
                 QSet<qsizetype> marked, QObject *parent)
        : QAbstractTableModel(parent), m_chapters(std::move(chapters)),
          m_wordsPerPage(wordsPerPage), m_conversion(conversion), m_marked(std::move(marked))
    {
    }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const ChapterTable m_chapters;
    const qint32 m_wordsPerPage;
    const ScriptConversion m_conversion;
    const QSet<qsizetype> m_marked;
};
