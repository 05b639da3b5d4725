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

    // A widget of the bar, shown over the docked panel with its right edge at rightEdge of that
    // panel, so that a wide one reaches out to the left beyond the panel instead of being cut.
    // It keeps its own size and top; each change of its size places it again.
    void anchorToDocked(QWidget *widget, int rightEdge);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_fill = nullptr;
    QWidget *m_docked = nullptr;
    QWidget *m_anchored = nullptr;
    int m_anchorEdge = 0;

    void placeAnchored();
};
