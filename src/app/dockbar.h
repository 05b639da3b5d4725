#pragma once

#include <QWidget>

// A bar of one panel that fills it and one docked against its right edge at a fixed width. The
// docked panel keeps its width and its place at the right edge however narrow the bar gets:
// what does not fit is cut off at the left, and the filling panel takes what room is left.
class DockBar final : public QWidget
{
public:
    DockBar(const char *name, int height, QWidget *parent);

    void setPanels(QWidget *fill, QWidget *docked);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_fill = nullptr;
    QWidget *m_docked = nullptr;
};
