#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QSlider;

// "已读 x%", with percent to one decimal.
QString readText(double percent);

// Asks for a page number: Enter takes it, Esc closes. It shows how much of the book is read, and
// its slider over the whole book goes to the page under the handle when let go.
class GotoDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit GotoDialog(QWidget *parent);

    // The page chosen, clamped to 1 ... pageCount; 0 when the dialog was closed.
    qint32 ask(qint32 currentPage, qint32 pageCount, double readPercent);

    QLineEdit *pageField() const { return m_field; }
    QSlider *pageSlider() const { return m_slider; }
    QLabel *sliderPage() const { return m_sliderPage; }
    QLabel *progress() const { return m_progress; }

private:
    QLabel *m_label;
    QLineEdit *m_field;
    QLabel *m_progress;
    QSlider *m_slider;
    QLabel *m_sliderPage;
};
