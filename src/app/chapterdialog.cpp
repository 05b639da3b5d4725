#include "app/chapterdialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

ChapterDialog::ChapterDialog(QWidget *parent)
    : QDialog(parent), m_count(new QLabel(this)), m_list(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("ChapterDialog"));
    setWindowTitle(QStringLiteral("章节目录"));
    resize(420, 520);
    m_list->setObjectName(QStringLiteral("ChapterList"));
    m_list->setHeaderLabels({QStringLiteral("章节"), QStringLiteral("页码")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_count);
    layout->addWidget(m_list);
    // Enter and a double-click both activate the row.
    connect(m_list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        m_chosen = m_list->indexOfTopLevelItem(item);
        accept();
    });
}

qsizetype ChapterDialog::ask(const QList<Chapter> &chapters, qsizetype currentChapter)
{
    m_list->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(chapters.size());
    for (const Chapter &chapter : chapters) {
        auto *item = new QTreeWidgetItem({chapter.title, QString()});
        item->setData(1, Qt::DisplayRole, chapter.page);
        items.append(item);
    }
    m_list->addTopLevelItems(items);
    m_count->setText(chapters.isEmpty() ? QStringLiteral("本书中没有找到章节标题")
                                        : QStringLiteral("共 %1 章").arg(chapters.size()));
    if (!items.isEmpty()) {
        QTreeWidgetItem *current = items[currentChapter];
        m_list->setCurrentItem(current);
        m_list->scrollToItem(current, QAbstractItemView::PositionAtCenter);
    }
    m_list->setFocus();
    m_chosen = -1;
    return exec() == QDialog::Accepted ? m_chosen : -1;
}
