#include "app/gotodialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

GotoDialog::GotoDialog(QWidget *parent)
    : QDialog(parent), m_label(new QLabel(this)), m_field(new QLineEdit(this))
{
    setObjectName(QStringLiteral("GotoDialog"));
    setWindowTitle(QStringLiteral("跳转"));
    m_field->setObjectName(QStringLiteral("PageField"));
    m_field->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,10}")), m_field));
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_field);
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (!m_field->text().isEmpty())
            accept();
    });
}

qint32 GotoDialog::ask(qint32 currentPage, qint32 pageCount)
{
    const qint32 last = qMax(pageCount, 1);
    m_label->setText(QStringLiteral("页码（1～%1）：").arg(last));
    m_field->setText(QString::number(qBound(1, currentPage, last)));
    m_field->selectAll();
    m_field->setFocus();
    if (exec() != QDialog::Accepted)
        return 0;
    return qint32(qBound(qint64(1), m_field->text().toLongLong(), qint64(last)));
}
