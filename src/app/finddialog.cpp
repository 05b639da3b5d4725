#include "app/finddialog.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

FindDialog::FindDialog(QWidget *parent)
    : QDialog(parent), m_query(new QLineEdit(this)), m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(QStringLiteral("查找"));
    m_query->setObjectName(QStringLiteral("QueryField"));
    m_status->setObjectName(QStringLiteral("FindStatus"));
    auto *next = new QPushButton(QStringLiteral("查找下一个"), this);
    auto *previous = new QPushButton(QStringLiteral("查找上一个"), this);
    next->setAutoDefault(false);
    previous->setAutoDefault(false);
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("查找内容："), this), 0, 0);
    layout->addWidget(m_query, 0, 1);
    layout->addWidget(next, 0, 2);
    layout->addWidget(previous, 0, 3);
    layout->addWidget(m_status, 1, 0, 1, 4);
    connect(m_query, &QLineEdit::returnPressed, this,
            [this] { Q_EMIT findRequested(SearchDirection::Forward); });
    connect(next, &QPushButton::clicked, this,
            [this] { Q_EMIT findRequested(SearchDirection::Forward); });
    connect(previous, &QPushButton::clicked, this,
            [this] { Q_EMIT findRequested(SearchDirection::Backward); });
    connect(m_query, &QLineEdit::textEdited, this, [this] { setStatus(QString()); });
}

void FindDialog::showWithQuerySelected()
{
    show();
    raise();
    activateWindow();
    m_query->setFocus();
    m_query->selectAll();
}

QString FindDialog::query() const
{
    return m_query->text();
}

void FindDialog::setStatus(const QString &text)
{
    m_status->setText(text);
}

void FindDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F3) {
        Q_EMIT findRequested(event->modifiers() & Qt::ShiftModifier ? SearchDirection::Backward
                                                                    : SearchDirection::Forward);
        return;
    }
    QDialog::keyPressEvent(event);
}
