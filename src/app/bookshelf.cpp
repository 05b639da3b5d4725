/*
 * Shows the recorded books in a modal, sortable table, and opens or forgets one. fill reads the
 * records afresh from the config file at each showing, and shelfRow turns a record into a row
 * whose cells carry the file's path and a sort key apart from the text shown. The view sits on a
 * sort proxy, so its indexes must be mapped before they name a row of m_rows. Choosing a book only
 * notes it and closes the dialog; showShelf resumes it once exec has returned.
 */
#include "app/bookshelf.h"

#include "base/nativepath.h"
#include "pages/pageengine.h"
#include "session/bookreading.h"
#include "session/readingsession.h"
#include "settings/bookrecords.h"
#include "settings/configfile.h"
#include "widgets/errorbox.h"
#include "widgets/rowtableview.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// The order is shared with the header labels and the model's column count, and shelfRow loops from
// the first value to the last, so a new column has to fit all of these.
enum Column
{
    NameColumn,
    FolderColumn,
    ProgressColumn,
    PageColumn,
    ReadColumn,
    EncodingColumn
};
// The record's path, set on every cell of a row, so currentFile works whichever column is current.
constexpr int FileRole = Qt::UserRole + 1;
// What a column sorts by: the share read, the page, the time.
constexpr int SortRole = Qt::UserRole + 2;

// The share read as a bar with its percentage.
class ProgressDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const QVariant share = index.data(SortRole);
        // A negative share is shelfRow's sign for a book whose length is not known; its dash is
        // drawn as plain text.
        if (!share.isValid() || share.toDouble() < 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionProgressBar bar;
        bar.rect = option.rect.adjusted(2, 3, -2, -3);
        bar.minimum = 0;
        bar.maximum = 1000;
        // The bar counts tenths of a percent, cut and not rounded: a share of 37.46 fills 374 of
        // 1000, while its text reads 37.5%.
        bar.progress = int(share.toDouble() * 10);
        bar.text = index.data().toString();
        bar.textVisible = true;
        bar.state = option.state;
        QApplication::style()->drawControl(QStyle::CE_ProgressBar, &bar, painter);
    }
};

// A name that matches no choice gets the first choice's caption, so the list of choices must not
// be empty.
QString encodingCaption(const BookRecord &record)
{
    for (const EncodingChoice &choice : encodingChoices()) {
        if (choice.name == record.encoding)
            return choice.caption;
    }
    return encodingChoices().front().caption;
}

QList<QStandardItem *> shelfRow(const BookRecord &record, qint32 wordsPerPage)
{
    const QFileInfo file(record.file);
    const bool present = isExistingFile(record.file);
    // A page of 0 or less is lifted to 1, so the paging below starts from a real page.
    const qint32 page = qMax(record.page.value_or(1), 1);
    // The exact offset counts only while it still falls on the recorded page. An offset of 2500
    // kept with page 3 is used as long as pageOf gives 3 for it; when another wordsPerPage moves
    // it elsewhere, the start of page 3 stands in.
    const qint64 place = record.offset && pageOf(*record.offset, wordsPerPage) == page
                             ? *record.offset
                             : pageStart(page, wordsPerPage);
    QList<QStandardItem *> cells;
    for (int column = NameColumn; column <= EncodingColumn; ++column) {
        auto *cell = new QStandardItem;
        cell->setEditable(false);
        cell->setData(record.file, FileRole);
        // A missing file keeps its row, greyed and explained, so that its record can still be
        // forgotten from the shelf.
        if (!present) {
            cell->setForeground(QApplication::palette().brush(QPalette::Disabled, QPalette::Text));
            cell->setToolTip(QStringLiteral("文件已不存在：") + record.file);
        }
        cells.append(cell);
    }
    cells[NameColumn]->setText(file.fileName());
    cells[FolderColumn]->setText(file.path());
    // The length may be absent or 0, and the test keeps the division from either.
    if (record.length && *record.length > 0) {
        // The place is capped at the length, so a place past the end still reads 100%: with a
        // length of 1000, place 250 gives 25.0 and place 1200 gives 100.0.
        const double share = 100.0 * double(qMin(place, *record.length)) / double(*record.length);
        cells[ProgressColumn]->setText(QStringLiteral("%1%").arg(share, 0, 'f', 1));
        cells[ProgressColumn]->setData(share, SortRole);
        cells[PageColumn]->setText(
            QStringLiteral("%1 / %2").arg(page).arg(pageOf(*record.length, wordsPerPage)));
    } else {
        cells[ProgressColumn]->setText(QStringLiteral("—"));
        // Sorts below a book at 0% and tells ProgressDelegate to draw no bar.
        cells[ProgressColumn]->setData(-1.0, SortRole);
        cells[PageColumn]->setText(QString::number(page));
    }
    // Kept as a number, so page 9 sorts before page 10; the cell's text would sort the other way
    // round.
    cells[PageColumn]->setData(page, SortRole);
    const QDateTime read = QDateTime::fromString(record.read, Qt::ISODate);
    cells[ReadColumn]->setText(read.isValid()
                                   ? read.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                   : QString());
    // ISO 8601 times written in one form sort by time as plain text, so the record's own text is
    // the key while the cell shows local time.
    cells[ReadColumn]->setData(record.read, SortRole);
    cells[EncodingColumn]->setText(encodingCaption(record));
    // The proxy sorts by SortRole alone, so the columns that sort by their text need it there as
    // well.
    for (QStandardItem *cell : {cells[NameColumn], cells[FolderColumn], cells[EncodingColumn]})
        cell->setData(cell->text(), SortRole);
    return cells;
}

} // namespace

Bookshelf::Bookshelf(const ReaderParts &parts)
    : ReaderFeature(parts), m_dialog(new QDialog(parts.window)), m_list(new RowTableView(m_dialog)),
      m_rows(new QStandardItemModel(0, 6, this)), m_sorted(new QSortFilterProxyModel(this))
{
    m_dialog->setObjectName(QStringLiteral("Bookshelf"));
    m_dialog->setWindowTitle(QStringLiteral("书架"));
    m_dialog->resize(760, 440);
    m_rows->setHorizontalHeaderLabels({QStringLiteral("书名"), QStringLiteral("文件夹"),
                                       QStringLiteral("进度"), QStringLiteral("页码"),
                                       QStringLiteral("最后阅读"), QStringLiteral("编码")});
    m_sorted->setSourceModel(m_rows);
    m_sorted->setSortRole(SortRole);
    m_list->setObjectName(QStringLiteral("ShelfRows"));
    m_list->setModel(m_sorted);
    m_list->setSortingEnabled(true);
    m_list->verticalHeader()->hide();
    m_list->setShowGrid(false);
    m_list->setWordWrap(false);
    m_list->setItemDelegateForColumn(ProgressColumn, new ProgressDelegate(m_list));
    QHeaderView *columns = m_list->horizontalHeader();
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setSectionResizeMode(QHeaderView::ResizeToContents);
    columns->setSectionResizeMode(FolderColumn, QHeaderView::Stretch);
    // Room for the bar and its percentage on one line.
    columns->setSectionResizeMode(ProgressColumn, QHeaderView::Fixed);
    columns->resizeSection(ProgressColumn, 120);
    auto *layout = new QVBoxLayout(m_dialog);
    layout->addWidget(m_list);
    connect(m_list, &QAbstractItemView::activated, this, [this] { openCurrent(); });
    auto *removal = new QAction(m_list);
    removal->setShortcut(QKeySequence::Delete);
    removal->setShortcutContext(Qt::WidgetShortcut);
    m_list->addAction(removal);
    connect(removal, &QAction::triggered, this, [this] { guarded([this] { forgetCurrent(); }); });
}

QList<Command> Bookshelf::commands()
{
    return {{"Bookshelf", QStringLiteral("书架(&E)..."), QKeySequence(Qt::CTRL | Qt::Key_L),
             [this] { showShelf(); }}};
}

void Bookshelf::fill()
{
    // removeRows leaves the header labels in place, which clear would not.
    m_rows->removeRows(0, m_rows->rowCount());
    const QList<BookRecord> records =
        readBookRecords(ConfigFile(m_parts.session->configPath()).snapshot());
    for (const BookRecord &record : records) {
        // A record without a page gets no row.
        if (record.page)
            m_rows->appendRow(shelfRow(record, m_parts.session->state().WordsPerPage));
    }
}

void Bookshelf::showShelf()
{
    fill();
    // The one read last first: the records' own order.
    m_list->sortByColumn(-1, Qt::AscendingOrder);
    // Column -1 puts a QSortFilterProxyModel back in its source's order, undoing a sort left from
    // an earlier showing.
    m_sorted->sort(-1);
    if (m_rows->rowCount() > 0)
        m_list->setCurrentIndex(m_sorted->index(0, NameColumn));
    m_list->setFocus();
    // Emptied so that just closing the shelf does not resume the book chosen last time.
    m_chosen.clear();
    m_dialog->exec();
    // Resumed only after the modal loop has ended, so the book is not opened underneath the
    // dialog.
    if (!m_chosen.isEmpty())
        m_parts.session->resume(m_chosen);
}

QString Bookshelf::currentFile() const
{
    // With no current row the index is invalid and its data empty, so the callers take an empty
    // string as nothing to do.
    return m_list->currentIndex().data(FileRole).toString();
}

void Bookshelf::openCurrent()
{
    const QString file = currentFile();
    if (file.isEmpty())
        return;
    // Looked at again because the file may have gone since fill ran; after the notice the shelf
    // stays open.
    if (!isExistingFile(file)) {
        showNoticeBox(QStringLiteral("文件已不存在：") + file);
        return;
    }
    m_chosen = file;
    m_dialog->accept();
}

void Bookshelf::forgetCurrent()
{
    const QString file = currentFile();
    if (file.isEmpty())
        return;
    const QString question =
        QStringLiteral("从书架上移除《%1》？\n只忘记它的阅读记录，不会删除文件。")
            .arg(QFileInfo(file).fileName());
    if (QMessageBox::question(m_dialog, QStringLiteral("书架"), question) != QMessageBox::Yes)
        return;
    {
        // If forgetting throws, the row below is not removed, so the shelf goes on showing a
        // record that is still there.
        ConfigFile config(m_parts.session->configPath());
        forgetBook(config, file);
    }
    // The view counts rows in sorted order: without mapToSource, another book's row could go once
    // a column is sorted.
    m_rows->removeRow(m_sorted->mapToSource(m_list->currentIndex()).row());
}
