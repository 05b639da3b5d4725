#pragma once

#include "app/readerfeature.h"

class QDialog;
class QSortFilterProxyModel;
class QStandardItemModel;
class RowTableView;

// 书架 (Ctrl+L): every book the records hold, the one read last first, with how far it is read;
// Enter or a double-click opens one at its place, Delete forgets one (its record, never its file).
class Bookshelf final : public ReaderFeature
{
    Q_OBJECT

public:
    explicit Bookshelf(const ReaderParts &parts);

    QList<Command> commands() override;

    void showShelf();
    QDialog *dialog() const { return m_dialog; }
    RowTableView *list() const { return m_list; }

private:
    void fill();
    void openCurrent();
    void forgetCurrent();
    QString currentFile() const;

    QDialog *m_dialog;
    RowTableView *m_list;
    QStandardItemModel *m_rows;
    QSortFilterProxyModel *m_sorted;
    QString m_chosen;
};
