#include "app/chapterdialog.h"

#include "app/chaptermodel.h"
#include "widgets/rowtableview.h"

#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// The rows of a long list, freed, go back to the system: glibc would keep them for the
// process's next allocations.
void giveBackFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

ChapterDialog::ChapterDialog(QWidget *parent) : QDialog(parent), m_count(new QLabel(this))
{
    setObjectName(QStringLiteral("ChapterDialog"));
    setWindowTitle(QStringLiteral("章节目录"));
    resize(420, 520);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_count);
}

qsizetype ChapterDialog::ask(const ChapterTable &chapters, qsizetype currentChapter,
                             qint32 wordsPerPage, ScriptConversion conversion,
                             QSet<qsizetype> marked)
{
    auto *model = new ChapterModel(chapters, wordsPerPage, conversion, std::move(marked), this);
    // A table lays out only the rows in sight; a tree keeps an item of its own for every row.
    m_list = new RowTableView(this);
    m_list->setObjectName(QStringLiteral("ChapterList"));
    // The rows' height is set before the rows come: set after, it resizes every row one by one.
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 4);
    m_list->setModel(model);
    m_list->setShowGrid(false);
    m_list->setWordWrap(false);
    QHeaderView *columns = m_list->horizontalHeader();
    columns->setHighlightSections(false);
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < model->columnCount(); ++column)
        columns->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    layout()->addWidget(m_list);
    // Enter and a double-click both activate the row.
    connect(m_list, &QTableView::activated, this, [this](const QModelIndex &index) {
        m_chosen = index.row();
        accept();
    });
    m_count->setText(chapters.isEmpty() ? QStringLiteral("本书中没有找到章节标题")
                                        : QStringLiteral("共 %1 章").arg(chapters.size()));
    if (!chapters.isEmpty()) {
        const QModelIndex current = model->index(int(currentChapter), 0);
        m_list->setCurrentIndex(current);
        m_list->scrollTo(current, QAbstractItemView::PositionAtCenter);
    }
    m_list->setFocus();
    m_chosen = -1;
    const bool chosen = exec() == QDialog::Accepted;
    delete std::exchange(m_list, nullptr);
    delete model;
    giveBackFreedMemory();
    return chosen ? m_chosen : -1;
}
