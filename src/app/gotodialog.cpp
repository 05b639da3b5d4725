/*
 * Asks for a page by number or by slider and returns it within the book. The field holds the
 * answer for both ways: letting the slider go copies its page there and accepts, so ask() reads
 * the field alone. Each call of ask() fills the controls again before the dialog runs.
 */
#include "app/gotodialog.h"

#include "widgets/messagefilters.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSlider>

namespace {

QString pageText(int page)
{
    return QStringLiteral("第 %1 页").arg(page);
}

} // namespace

QString readText(double percent)
{
    // One decimal: 12.34 gives "已读 12.3%".
    return QStringLiteral("已读 %1%").arg(percent, 0, 'f', 1);
}

GotoDialog::GotoDialog(QWidget *parent)
    : QDialog(parent), m_label(new QLabel(this)), m_field(new QLineEdit(this)),
      m_progress(new QLabel(this)), m_slider(new QSlider(Qt::Horizontal, this)),
      m_sliderPage(new QLabel(this))
{
    setObjectName(QStringLiteral("GotoDialog"));
    setWindowTitle(QStringLiteral("跳转"));
    m_field->setObjectName(QStringLiteral("PageField"));
    markCaretField(m_field);
    m_field->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,10}")), m_field));
    m_progress->setObjectName(QStringLiteral("ReadProgress"));
    m_slider->setObjectName(QStringLiteral("PageSlider"));
    // The keyboard stays with the page field; the slider is for the mouse.
    m_slider->setFocusPolicy(Qt::NoFocus);
    m_sliderPage->setObjectName(QStringLiteral("SliderPage"));
    auto *layout = new QGridLayout(this);
    layout->addWidget(m_label, 0, 0);
    layout->addWidget(m_field, 0, 1);
    layout->addWidget(m_progress, 1, 0);
    layout->addWidget(m_sliderPage, 1, 1, Qt::AlignRight);
    layout->addWidget(m_slider, 2, 0, 1, 2);
    // The validator lets an empty field pass, so Enter on one is stopped here and the dialog stays
    // open.
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (!m_field->text().isEmpty())
            accept();
    });
    // Dragging changes just the label; the jump waits for the release.
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int page) { m_sliderPage->setText(pageText(page)); });
    connect(m_slider, &QSlider::sliderReleased, this, [this] {
        m_field->setText(QString::number(m_slider->value()));
        accept();
    });
}

qint32 GotoDialog::ask(qint32 currentPage, qint32 pageCount, double readPercent)
{
    // A count of 0 is raised to 1, so that the upper bound never falls below the lower one.
    const qint32 last = qMax(pageCount, 1);
    const qint32 current = qBound(1, currentPage, last);
    m_label->setText(QStringLiteral("页码（1～%1）：").arg(last));
    m_progress->setText(readText(readPercent));
    m_slider->setRange(1, last);
    m_slider->setValue(current);
    m_sliderPage->setText(pageText(current));
    m_field->setText(QString::number(current));
    m_field->selectAll();
    m_field->setFocus();
    if (exec() != QDialog::Accepted)
        return 0;
    // Ten digits can exceed 32 bits, so the bounds are applied in 64 bits before narrowing. With
    // 300 pages, 9999999999 gives 300 and a typed 0 gives 1, which keeps 0 free to mean closed.
    return qint32(qBound(qint64(1), m_field->text().toLongLong(), qint64(last)));
}
