#pragma once

#include <QTableView>

// A table whose rows are a list's entries: whole rows are selected, one at a time, and Home and
// End go to the first and the last row, as in a list, not along the row.
class RowTableView final : public QTableView
{
    Q_OBJECT

public:
    explicit RowTableView(QWidget *parent = nullptr);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
};
