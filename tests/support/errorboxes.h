#pragma once

// Error boxes are real modal message boxes: a watcher reads each one and presses OK, so a test
// can check what the user would have been told.

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

class ErrorBoxWatcher final
{
public:
    ErrorBoxWatcher()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            m_titles << box->windowTitle();
            m_texts << box->text();
            m_icons << box->icon();
            m_formats << box->textFormat();
            box->accept();
        });
        m_timer.start(20);
    }

    const QStringList &texts() const { return m_texts; }
    const QStringList &titles() const { return m_titles; }
    const QList<QMessageBox::Icon> &icons() const { return m_icons; }
    const QList<Qt::TextFormat> &formats() const { return m_formats; }
    void clear()
    {
        m_texts.clear();
        m_titles.clear();
        m_icons.clear();
        m_formats.clear();
    }

private:
    QTimer m_timer;
    QStringList m_texts;
    QStringList m_titles;
    QList<QMessageBox::Icon> m_icons;
    QList<Qt::TextFormat> m_formats;
};
