#pragma once

#include "pages/chaptertable.h"
#include "pages/pageengine.h"
#include "pages/scriptconversion.h"

#include <QAbstractTableModel>

// The chapters as two columns, the title (in the script the page is shown in) and the page it
// starts on, read from the table as the view draws them: a row costs nothing until it shows.
class ChapterModel final : public QAbstractTableModel
{
public:
    ChapterModel(ChapterTable chapters, qint32 wordsPerPage, ScriptConversion conversion,
                 QObject *parent)
        : QAbstractTableModel(parent), m_chapters(std::move(chapters)),
          m_wordsPerPage(wordsPerPage), m_conversion(conversion)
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
};
