/*
 * A press records the pointer and the sidebar's width, and each move works out the new width from
 * those two, so rounding and snapping do not add up during a drag.
 */
#include "app/sidebarsplitter.h"

#include <QMouseEvent>

namespace {
constexpr int MinimumReadingWidth = 30;
constexpr int SnapWidth = 30;
} // namespace

SidebarSplitter::SidebarSplitter(QWidget *sidebar, QWidget *parent)
    : QWidget(parent), m_sidebar(sidebar)
{
    setFixedWidth(5);
    setCursor(Qt::SplitHCursor);
}

void SidebarSplitter::mousePressEvent(QMouseEvent *event)
{
    // Global coordinates, because the bar itself moves as the sidebar is resized.
    m_pressX = event->globalPosition().toPoint().x();
    m_startWidth = m_sidebar->width();
}

void SidebarSplitter::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const int available = parentWidget()->width() - width() - MinimumReadingWidth;
    int widthWanted = m_startWidth + event->globalPosition().toPoint().x() - m_pressX;
    // In an 800 pixel parent the limit is 800 - 5 - 30 = 765; a parent that is too narrow gives 0,
    // not a negative bound.
    widthWanted = std::clamp(widthWanted, 0, std::max(0, available));
    if (widthWanted <= SnapWidth)
        widthWanted = 0;
    m_sidebar->setFixedWidth(widthWanted);
}
