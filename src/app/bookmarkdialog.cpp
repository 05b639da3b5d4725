/*
 * Asks for the note of a new bookmark in a modal dialog that can be asked again and again. Each
 * asking puts in the new excerpt, empties the note and runs the dialog until it is accepted or
 * dropped.
 */
#include "app/bookmarkdialog.h"

#include "settings/bookmarktext.h"
#include "widgets/messagefilters.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

BookmarkDialog::BookmarkDialog(QWidget *parent)
    : QDialog(parent), m_excerpt(new QLabel(this)), m_note(new QLineEdit(this))
{
    setObjectName(QStringLiteral("BookmarkDialog"));
    setWindowTitle(QStringLiteral("添加书签"));
    m_excerpt->setObjectName(QStringLiteral("BookmarkExcerpt"));
    // The book's text is shown as it stands, never read as markup.
    m_excerpt->setTextFormat(Qt::PlainText);
    m_note->setObjectName(QStringLiteral("BookmarkNote"));
    m_note->setMaxLength(int(MaxNoteLength));
    m_note->setMinimumWidth(280);
    markCaretField(m_note);
    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("位置："), m_excerpt);
    layout->addRow(QStringLiteral("备注："), m_note);
    // The form has no buttons, so Enter in the note field is what accepts; Esc is QDialog's own
    // reject.
    connect(m_note, &QLineEdit::returnPressed, this, &QDialog::accept);
}

std::optional<QString> BookmarkDialog::ask(const QString &excerpt)
{
    m_excerpt->setText(excerpt);
    // The field outlives one asking, so the note typed last time would still stand in it.
    m_note->clear();
    m_note->setFocus();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return m_note->text();
}
