#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// Asks for a page number: Enter takes it, Esc closes.
class GotoDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit GotoDialog(QWidget *parent);

    // The page chosen, clamped to 1 ... pageCount; 0 when the dialog was closed.
    qint32 ask(qint32 currentPage, qint32 pageCount);

    QLineEdit *pageField() const { return m_field; }

private:
    QLabel *m_label;
    QLineEdit *m_field;
};
