#pragma once

#include <QComboBox>
#include <QHash>
#include <QPointer>

class DirectoryList;

// The ready volumes by their roots. It always shows the volume that holds the directory
// list's directory; choosing one moves the list to the directory it last showed on that volume
// (its root at first), as each drive keeps a current directory of its own.
class DriveSelector final : public QComboBox
{
    Q_OBJECT

public:
    explicit DriveSelector(QWidget *parent = nullptr);

    void setDirectoryList(DirectoryList *list);
    // Reads the volumes again first, so a medium mounted since is offered.
    void showPopup() override;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void readVolumes();
    void followList();
    void choose(int index);

    QPointer<DirectoryList> m_list;
    QHash<QString, QString> m_currentDirectories; // by volume root
};
