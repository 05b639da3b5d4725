/*
 * Every change of directory goes through setDirectory: it resolves the path, reads the
 * sub-directories, stores the path, rebuilds the rows, passes the path to the file list and emits
 * directoryChanged. A double-click or Enter gets there through enter, which runs it in guarded, so
 * a failure ends in the error box and not in Qt's event code. Each row carries its full path and
 * its depth as item data, so no path has to be worked out from the row's text.
 */
#include "widgets/directorylist.h"

#include "base/filesystem.h"
#include "widgets/errorbox.h"
#include "widgets/listrowdelegate.h"
#include "widgets/maskedfilelist.h"

#include <QKeyEvent>
#include <QMouseEvent>

DirectoryList::DirectoryList(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setItemDelegate(new ListRowDelegate(this));
    try {
        setDirectory(QDir::currentPath());
    } catch (const AppError &) {
        // A working directory removed under the process still leaves the root to start from.
        setDirectory(QDir::rootPath());
    }
}

void DirectoryList::setDirectory(const QString &dir)
{
    const QString path = enterableDirectory(dir);
    // Setting the same directory again neither rereads the disk nor emits directoryChanged.
    if (path == m_directory)
        return;
    // Read before m_directory is changed, so an exception here leaves the old path and its rows in
    // place.
    const QStringList subdirectories = entryNames(path, QDir::Dirs);
    m_directory = path;
    showTree(subdirectories);
    if (m_files)
        m_files->setDirectory(path);
    Q_EMIT directoryChanged(path);
}

void DirectoryList::showTree(const QStringList &subdirectories)
{
    clear();
    const QString root = volumeRootOf(m_directory, readyVolumes());
    addRow(root, root, 0, QStyle::SP_DriveHDIcon);
    QString walked = root;
    int indent = 0;
    // With the root "/" and the directory "/usr/share", the rows are "/" at indent 0, "usr" at 1
    // and "share" at 2; the sub-directories follow at 3. For the root itself the list is empty.
    const QStringList down =
        m_directory.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &name : down) {
        walked = joinPath(walked, name);
        addRow(name, walked, ++indent, QStyle::SP_DirOpenIcon);
    }
    // Taken before the sub-directories are added, while the last row is still the current
    // directory's own.
    QListWidgetItem *current = item(count() - 1);
    for (const QString &name : subdirectories)
        addRow(name, joinPath(m_directory, name), indent + 1, QStyle::SP_DirClosedIcon);
    setCurrentItem(current);
}

void DirectoryList::addRow(const QString &text, const QString &path, int indent,
                           QStyle::StandardPixmap icon)
{
    auto *row = new QListWidgetItem(style()->standardIcon(icon), text, this);
    row->setData(PathRole, path);
    row->setData(ListRowDelegate::IndentRole, indent);
}

QString DirectoryList::rowPath(int row) const
{
    const QListWidgetItem *rowItem = item(row);
    return rowItem ? rowItem->data(PathRole).toString() : QString();
}

QString DirectoryList::selectedPath() const
{
    const QList<QListWidgetItem *> rows = selectedItems();
    return rows.isEmpty() ? QString() : rows.first()->data(PathRole).toString();
}

void DirectoryList::setFileList(MaskedFileList *files)
{
    m_files = files;
    if (m_files)
        m_files->setDirectory(m_directory);
}

void DirectoryList::setDoubleClickHandler(std::function<bool()> handler)
{
    m_doubleClickHandler = std::move(handler);
}

void DirectoryList::enter(const QString &path)
{
    guarded([&] { setDirectory(path); });
}

void DirectoryList::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListWidget::mouseDoubleClickEvent(event);
    QListWidgetItem *clicked = itemAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !clicked)
        return;
    setCurrentItem(clicked);
    // Copied before the handler runs: a handler that changes the list would delete the clicked
    // item.
    const QString path = clicked->data(PathRole).toString();
    // A handler that fails keeps the directory, as one that refuses does.
    bool proceed = true;
    // The left operand runs first, so the proceed on the right already holds the handler's answer.
    // A throw makes guarded return false, whatever proceed holds.
    if (m_doubleClickHandler)
        proceed = guarded([&] { proceed = m_doubleClickHandler(); }) && proceed;
    if (proceed)
        enter(path);
}

void DirectoryList::keyPressEvent(QKeyEvent *event)
{
    const bool enterKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enterKey && !selectedPath().isEmpty()) {
        enter(selectedPath());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

// A right click opens the window's menu and leaves the selection as it is.
void DirectoryList::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        return;
    QListWidget::mousePressEvent(event);
}
