/*
 * Makes a read-only table that selects one whole row at a time, and adds Control to Home and End
 * before QTableView works out the target.
 */
#include "widgets/rowtableview.h"

RowTableView::RowTableView(QWidget *parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

QModelIndex RowTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Without Control, QTableView moves Home and End along the current row.
    if (action == MoveHome || action == MoveEnd)
        modifiers |= Qt::ControlModifier;
    return QTableView::moveCursor(action, modifiers);
}
