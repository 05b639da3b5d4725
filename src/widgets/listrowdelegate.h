#pragma once

#include <QStyledItemDelegate>

// Rows of the sidebar's lists: a fixed height, and an indent of as many steps as the row's
// IndentRole says.
class ListRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int IndentRole = Qt::UserRole + 1;
    static constexpr int RowHeight = 16;
    static constexpr int IndentStep = 8;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
