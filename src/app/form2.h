#pragma once

#include "base/programfolders.h"

#include <QDialog>
#include <QString>
#include <functional>

class QColorDialog;
class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The settings dialog: edits the eight display settings of Config.ini, the page's font
// family and the pace of reading aloud. Every showing loads the fields afresh; only the OK button
// writes them.
class Form2 final : public QDialog
{
    Q_OBJECT

public:
    // rerunSetup is the reader window's set-up and refreshPage its redraw of the current page;
    // both run after the writes and may throw AppError.
    Form2(ProgramFolders folders, std::function<void()> rerunSetup,
          std::function<void()> refreshPage, QWidget *parent = nullptr);

public Q_SLOTS:
    void FormShow();
    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Whether a character typed into Edit1 may reach it.
    bool Edit1KeyPress(QChar key) const;

    void chooseColor(QFrame *swatch);
    void buildControls();

    const ProgramFolders m_folders;
    const std::function<void()> m_rerunSetup;
    const std::function<void()> m_refreshPage;

    QLineEdit *m_edit1 = nullptr;
    QFrame *m_panel1 = nullptr;
    QPushButton *m_button1 = nullptr;
    QFrame *m_panel2 = nullptr;
    QPushButton *m_button2 = nullptr;
    QComboBox *m_comboBox1 = nullptr;
    QComboBox *m_comboBox2 = nullptr;
    QComboBox *m_edit2 = nullptr;
    QComboBox *m_comboBox3 = nullptr;
    QComboBox *m_comboBox4 = nullptr;
    QComboBox *m_comboBox5 = nullptr;
    QSpinBox *m_spinBox1 = nullptr;
    QPushButton *m_button3 = nullptr;
    QColorDialog *m_colorDialog1 = nullptr;
};
