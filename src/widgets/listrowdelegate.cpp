/*
 * Shifts a row's content right by its indent and widens the size hint by as much.
 */
#include "widgets/listrowdelegate.h"

namespace {

int indentOf(const QModelIndex &index)
{
    // An IndentRole of 3 gives 24 pixels; a row that sets none gives 0 and stays at the left edge.
    return index.data(ListRowDelegate::IndentRole).toInt() * ListRowDelegate::IndentStep;
}

} // namespace

void ListRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                            const QModelIndex &index) const
{
    QStyleOptionViewItem indented = option;
    indented.rect.setLeft(option.rect.left() + indentOf(index));
    QStyledItemDelegate::paint(painter, indented, index);
}

QSize ListRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return {QStyledItemDelegate::sizeHint(option, index).width() + indentOf(index), RowHeight};
}
