/*
 * Lays out two panels on a bar of fixed height: the docked one keeps its width at the right end,
 * the fill one takes the rest. A further widget can be tied to the docked panel and is placed
 * again when the bar or that widget is resized. setPanels has to come before the first resize,
 * which uses both panels.
 */
#include "app/dockbar.h"

#include <QEvent>
#include <algorithm>

DockBar::DockBar(const char *name, int height, QWidget *parent) : QWidget(parent)
{
    setObjectName(QLatin1String(name));
    setFixedHeight(height);
}

void DockBar::setPanels(QWidget *fill, QWidget *docked)
{
    m_fill = fill;
    m_docked = docked;
    // The docked panel is opaque, as a panel is, so nothing drawn on the bar shows through it.
    m_docked->setAutoFillBackground(true);
    m_docked->raise();
}

void DockBar::anchorToDocked(QWidget *widget, int rightEdge)
{
    m_anchored = widget;
    m_anchorEdge = rightEdge;
    widget->installEventFilter(this);
    widget->raise();
    placeAnchored();
}

void DockBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int dockedWidth = m_docked->width();
    m_docked->setGeometry(width() - dockedWidth, 0, dockedWidth, height());
    // A bar 200 wide with a docked panel of 260 puts that panel at x -60 and gives the fill width
    // 0, not -60.
    m_fill->setGeometry(0, 0, std::max(0, width() - dockedWidth), height());
    placeAnchored();
}

bool DockBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_anchored && event->type() == QEvent::Resize)
        placeAnchored();
    return QWidget::eventFilter(watched, event);
}

void DockBar::placeAnchored()
{
    // With the docked panel at x 300, an edge of 120 and a widget 50 wide, x becomes 370, so the
    // widget ends at 420; its y is kept.
    if (m_anchored && m_docked)
        m_anchored->move(m_docked->x() + m_anchorEdge - m_anchored->width(), m_anchored->y());
}
