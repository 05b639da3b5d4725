#pragma once

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QStandardItemModel;
class RowTableView;

// One bookmark as 书签列表 shows it.
struct BookmarkRow
{
    qint64 offset;
    qint32 page;
    QString chapter;
    QString excerpt;
    QString note;
    QString made; // ISO 8601 UTC
};

// 书签列表: the book's bookmarks in the order they stand in it. Enter or a double-click goes to
// one, Delete removes it, F2 edits its note.
class BookmarkList final : public QDialog
{
    Q_OBJECT

public:
    // remove and setNote keep a change at once; each may throw, and the list stays as it was.
    BookmarkList(std::function<void(qint64 offset)> remove,
                 std::function<void(qint64 offset, const QString &note)> setNote, QWidget *parent);

    // The offset of the bookmark chosen; nothing when the list was closed.
    std::optional<qint64> ask(const QList<BookmarkRow> &rows);

    RowTableView *list() const { return m_list; }
    QLabel *countLine() const { return m_count; }

private:
    void removeCurrent();
    void showCount();

    const std::function<void(qint64)> m_remove;
    const std::function<void(qint64, const QString &)> m_setNote;
    QLabel *m_count;
    RowTableView *m_list;
    QStandardItemModel *m_rows;
    std::optional<qint64> m_chosen;
};
