#pragma once

#include <QWidget>

// The bar right of the sidebar: dragging it sets the sidebar's width, leaves the reading area
// at least 30 pixels, and snaps a sidebar of 30 pixels or less to zero width.
class SidebarSplitter final : public QWidget
{
    Q_OBJECT

public:
    SidebarSplitter(QWidget *sidebar, QWidget *parent);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QWidget *m_sidebar;
    int m_pressX = 0;
    int m_startWidth = 0;
};
