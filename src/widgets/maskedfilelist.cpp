/*
 * Keeps a directory and a mask, and reads the matching names again when either changes or reread
 * is called. Double-clicks and typed characters leave as signals, so what they lead to is up to
 * the receiver.
 */
#include "widgets/maskedfilelist.h"

#include "base/filesystem.h"
#include "widgets/listrowdelegate.h"

#include <QKeyEvent>
#include <QMouseEvent>

MaskedFileList::MaskedFileList(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setItemDelegate(new ListRowDelegate(this));
}

void MaskedFileList::setMask(const QString &mask)
{
    if (mask == m_mask)
        return;
    m_mask = mask;
    reread();
}

void MaskedFileList::setDirectory(const QString &dir)
{
    const QString path = cleanDirectory(dir);
    if (path == m_directory)
        return;
    m_directory = path;
    reread();
}

void MaskedFileList::reread()
{
    clear();
    // The mask is split into single patterns here: "*.txt;*.htm" gives two, and a file needs to
    // match just one.
    if (!m_directory.isEmpty())
        addItems(entryNames(m_directory, QDir::Files, QDir::nameFiltersFromString(m_mask)));
}

QString MaskedFileList::selectedName() const
{
    const QList<QListWidgetItem *> rows = selectedItems();
    return rows.isEmpty() ? QString() : rows.first()->text();
}

void MaskedFileList::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListWidget::mouseDoubleClickEvent(event);
    // No row is looked up, so a double-click on the empty area below the names is signalled too.
    if (event->button() == Qt::LeftButton)
        Q_EMIT doubleClicked();
}

void MaskedFileList::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Both Enter keys give the same character, whatever text the event carries.
        Q_EMIT characterTyped(QLatin1Char('\r'));
    } else {
        const QString typed = event->text();
        // A key without text, such as an arrow, sends no signal.
        for (const QChar ch : typed)
            Q_EMIT characterTyped(ch);
    }
    QListWidget::keyPressEvent(event);
}

// A right click opens the window's menu and leaves the selection as it is.
void MaskedFileList::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        return;
    QListWidget::mousePressEvent(event);
}
