/*
 * Shows a book's bookmarks in a modal table and hands back the offset of the row activated. ask
 * refills the model, and each row's offset travels in its page cell, where activation, deletion
 * and note edits all look it up. Deletions and edits go out through the two callbacks while the
 * dialog is still open, so ask returns nothing but the choice.
 */
#include "app/bookmarklist.h"

#include "settings/bookmarktext.h"
#include "widgets/errorbox.h"
#include "widgets/rowtableview.h"

#include <QAction>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// The values index the header labels and the cells that ask appends, so all three must keep one
// order, and the model is made with as many columns.
enum Column
{
    PageColumn,
    ChapterColumn,
    ExcerptColumn,
    NoteColumn,
    MadeColumn
};
// Set on the page cell alone: code that starts from another cell has to go to PageColumn of the
// same row first.
constexpr int OffsetRole = Qt::UserRole + 1;

QStandardItem *cell(const QString &text, bool editable = false)
{
    auto *item = new QStandardItem(text);
    item->setEditable(editable);
    return item;
}

// Turns a UTC time into local time, so 20:00Z reads 04:00 of the next day at UTC+8. Text that does
// not parse is shown unchanged.
QString localTime(const QString &made)
{
    const QDateTime time = QDateTime::fromString(made, Qt::ISODate);
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) : made;
}

} // namespace

BookmarkList::BookmarkList(std::function<void(qint64)> remove,
                           std::function<void(qint64, const QString &)> setNote, QWidget *parent)
    : QDialog(parent), m_remove(std::move(remove)), m_setNote(std::move(setNote)),
      m_count(new QLabel(this)), m_list(new RowTableView(this)),
      m_rows(new QStandardItemModel(0, 5, this))
{
    setObjectName(QStringLiteral("BookmarkList"));
    setWindowTitle(QStringLiteral("书签列表"));
    resize(640, 420);
    m_rows->setHorizontalHeaderLabels({QStringLiteral("页码"), QStringLiteral("章节"),
                                       QStringLiteral("内容"), QStringLiteral("备注"),
                                       QStringLiteral("时间")});
    m_list->setObjectName(QStringLiteral("BookmarkRows"));
    m_list->setModel(m_rows);
    m_list->verticalHeader()->hide();
    m_list->setShowGrid(false);
    m_list->setWordWrap(false);
    // Only the edit key opens an editor, which leaves the double-click free to activate the row.
    m_list->setEditTriggers(QAbstractItemView::EditKeyPressed);
    m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QHeaderView *columns = m_list->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::ResizeToContents);
    columns->setSectionResizeMode(ExcerptColumn, QHeaderView::Stretch);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_count);
    layout->addWidget(m_list);

    // F2 anywhere in the row edits its note.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                // setCurrentIndex raises currentChanged again; the column test ends that second
                // round.
                if (current.isValid() && current.column() != NoteColumn)
                    m_list->setCurrentIndex(current.siblingAtColumn(NoteColumn));
            });
    connect(m_list, &QAbstractItemView::activated, this, [this](const QModelIndex &index) {
        // Set before accept ends the exec in ask, which then returns it.
        m_chosen = index.siblingAtColumn(PageColumn).data(OffsetRole).toLongLong();
        accept();
    });
    auto *removal = new QAction(m_list);
    removal->setShortcut(QKeySequence::Delete);
    // Delete fires only while the list itself has the focus, so in an open note editor the key
    // still edits the text.
    removal->setShortcutContext(Qt::WidgetShortcut);
    m_list->addAction(removal);
    connect(removal, &QAction::triggered, this, [this] { guarded([this] { removeCurrent(); }); });
    connect(m_rows, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
        if (item->column() != NoteColumn)
            return;
        const qint64 offset = m_rows->item(item->row(), PageColumn)->data(OffsetRole).toLongLong();
        guarded([&] { m_setNote(offset, item->text()); });
    });
}

std::optional<qint64> BookmarkList::ask(const QList<BookmarkRow> &rows)
{
    // removeRows keeps the header labels, which clear would drop too.
    m_rows->removeRows(0, m_rows->rowCount());
    for (const BookmarkRow &row : rows) {
        QStandardItem *page = cell(QString::number(row.page));
        page->setData(row.offset, OffsetRole);
        // The cells are filled before they join the model, so filling raises no itemChanged and
        // stores no note.
        m_rows->appendRow({page, cell(row.chapter), cell(row.excerpt), cell(row.note, true),
                           cell(localTime(row.made))});
    }
    showCount();
    if (!rows.isEmpty())
        m_list->setCurrentIndex(m_rows->index(0, NoteColumn));
    m_list->setFocus();
    // The dialog is used again, so an earlier choice must not come back when this asking is just
    // closed.
    m_chosen.reset();
    exec();
    return m_chosen;
}

void BookmarkList::removeCurrent()
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return;
    // The callback runs before the row goes: if it throws, removeRow is not reached and the row
    // stays in sight.
    m_remove(m_rows->item(current.row(), PageColumn)->data(OffsetRole).toLongLong());
    m_rows->removeRow(current.row());
    showCount();
}

void BookmarkList::showCount()
{
    m_count->setText(m_rows->rowCount() == 0
                         ? QStringLiteral("本书还没有书签（Ctrl+D 添加）")
                         : QStringLiteral("共 %1 个书签").arg(m_rows->rowCount()));
}
