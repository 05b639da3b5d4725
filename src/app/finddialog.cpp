/*
 * Turns what the reader does in the find window into signals: Enter, the two buttons and F3 ask
 * for a search in a direction, and the listener does the searching. The listener calls
 * showSearching when a search begins and setStatus when it ends. In between m_searching is set,
 * and an edit or Esc then cancels the search instead of clearing the note or closing the window.
 */
#include "app/finddialog.h"

#include "widgets/messagefilters.h"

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
    markCaretField(m_query);
    m_status->setObjectName(QStringLiteral("FindStatus"));
    // The note names the query as typed, never as markup, and never widens the window.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *next = new QPushButton(QStringLiteral("查找下一个"), this);
    auto *previous = new QPushButton(QStringLiteral("查找上一个"), this);
    // Push buttons in a dialog are auto-default unless told otherwise: Enter in the query would
    // press one too and ask for a second search beside returnPressed.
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
    connect(m_query, &QLineEdit::textEdited, this, [this] {
        if (m_searching)
            cancelSearch();
        else
            setStatus(QString());
    });
}

void FindDialog::showWithQuerySelected()
{
    show();
    raise();
    activateWindow();
    m_query->setFocus();
    m_query->selectAll();
}

// Up to 40 units come back whole. Of 50 units the first 20 and the last 19 stay around the
// ellipsis, 40 in all.
QString FindDialog::elidedQuery() const
{
    constexpr qsizetype Head = 20;
    constexpr qsizetype Tail = 19;
    const QString text = query();
    if (text.size() <= Head + Tail + 1)
        return text;
    // A character of two units stays whole on either side of the cut.
    const qsizetype head = text.at(Head - 1).isHighSurrogate() ? Head - 1 : Head;
    // A low surrogate at the start of the tail has lost its other half to the cut, so the tail
    // leaves it out and keeps 18 units.
    const qsizetype tail = text.at(text.size() - Tail).isLowSurrogate() ? Tail - 1 : Tail;
    return text.left(head) + QChar(0x2026) + text.right(tail);
}

QString FindDialog::query() const
{
    return m_query->text();
}

void FindDialog::setStatus(const QString &text)
{
    m_searching = false;
    m_status->setText(text);
}

void FindDialog::showSearching()
{
    // setStatus clears the flag, so the flag is set after it.
    setStatus(QStringLiteral("正在查找…"));
    m_searching = true;
}

void FindDialog::cancelSearch()
{
    // This ends the searching state before the signal goes out; a further Esc then reaches QDialog
    // and closes the window.
    setStatus(QString());
    Q_EMIT searchCancelled();
}

void FindDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F3) {
        Q_EMIT findRequested(event->modifiers() & Qt::ShiftModifier ? SearchDirection::Backward
                                                                    : SearchDirection::Forward);
        return;
    }
    // Esc stops a search under way and leaves the window open; another Esc closes it.
    if (event->key() == Qt::Key_Escape && m_searching) {
        cancelSearch();
        return;
    }
    QDialog::keyPressEvent(event);
}
