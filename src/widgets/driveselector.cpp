/*
 * The combo box and the directory list steer each other: a user's choice goes through choose to
 * the list, and the list's directoryChanged comes back through followList. That also records the
 * list's directory under its volume root, which is where choose later finds it.
 */
#include "widgets/driveselector.h"

#include "base/filesystem.h"
#include "base/nativepath.h"
#include "widgets/directorylist.h"
#include "widgets/errorbox.h"

#include <QContextMenuEvent>

DriveSelector::DriveSelector(QWidget *parent) : QComboBox(parent)
{
    readVolumes();
    // The activated signal comes from the user's choice alone, so setCurrentIndex in followList
    // does not lead back into choose.
    connect(this, &QComboBox::activated, this, &DriveSelector::choose);
}

void DriveSelector::setDirectoryList(DirectoryList *list)
{
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_list = list;
    if (m_list)
        connect(m_list, &DirectoryList::directoryChanged, this, &DriveSelector::followList);
    followList();
}

void DriveSelector::showPopup()
{
    readVolumes();
    followList();
    QComboBox::showPopup();
}

void DriveSelector::readVolumes()
{
    clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    const QList<Volume> volumes = readyVolumes();
    for (const Volume &volume : volumes)
        addItem(icon, volumeCaption(volume), volume.root);
}

void DriveSelector::followList()
{
    if (!m_list)
        return;
    const QString root = volumeRootOf(m_list->directory(), readyVolumes());
    m_currentDirectories.insert(root, m_list->directory());
    // A volume mounted since the last reading has no row yet.
    if (findData(root) < 0)
        readVolumes();
    setCurrentIndex(findData(root));
}

void DriveSelector::choose(int index)
{
    const QString root = itemData(index).toString();
    QString directory = m_currentDirectories.value(root, root);
    // Removed since it was shown: the volume starts again from its root.
    if (!isExistingDirectory(directory))
        directory = root;
    // After a failure no directoryChanged arrives, and the box already shows the chosen volume, so
    // it is set back here.
    if (m_list && !guarded([&] { m_list->setDirectory(directory); }))
        followList();
}

// The window's menu, as over the rest of the sidebar: the combo box would swallow the request.
void DriveSelector::contextMenuEvent(QContextMenuEvent *event)
{
    event->ignore();
}
