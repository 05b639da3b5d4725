#include "app/dockbar.h"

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

void DockBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int dockedWidth = m_docked->width();
    m_docked->setGeometry(width() - dockedWidth, 0, dockedWidth, height());
    m_fill->setGeometry(0, 0, std::max(0, width() - dockedWidth), height());
}
