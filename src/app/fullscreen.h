#pragma once

#include "app/readerfeature.h"

class QLabel;

// Full screen of page (F11, 全屏): the page alone on the whole screen, the window's frame hidden;
// the pointer at the screen's bottom edge shows a slim bar with the page, the chapter and the
// share read. F11 or Esc gives the window back as it was.
class FullScreen final : public ReaderFeature
{
    Q_OBJECT

public:
    // frame: the window's parts around the page, hidden while the page has the screen.
    FullScreen(const ReaderParts &parts, QList<QWidget *> frame);

    QList<Command> commands() override;
    bool takeInput(const FilterMessage &message) override;

    void toggle();
    QLabel *bar() const { return m_bar; }

protected:
    // The pointer's moves over the window, while it is full screen.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void enter();
    void leave();
    void showBarAt(int y);

    const QList<QWidget *> m_frame;
    QList<QWidget *> m_hidden;
    QLabel *m_bar;
};
