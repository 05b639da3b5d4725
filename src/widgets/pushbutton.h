#pragma once

#include <QPushButton>

// A push button that is never a default button, yet Enter on it while it has the focus presses
// it, as Space does: a dialog's Enter does nothing unless a button is focused.
class PushButton final : public QPushButton
{
public:
    PushButton(const QString &text, QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
