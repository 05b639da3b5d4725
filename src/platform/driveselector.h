#pragma once

#include <QComboBox>
#include <QPointer>

class DirectoryList;

// The ready volumes by their roots. It always shows the volume that holds the directory
// list's directory; choosing one moves the list to that volume's root.
class DriveSelector final : public QComboBox
{
    Q_OBJECT

public:
    explicit DriveSelector(QWidget *parent = nullptr);

    void setDirectoryList(DirectoryList *list);
    // Reads the volumes again first, so a medium mounted since is offered.
    void showPopup() override;

private:
    void readVolumes();
    void followList();
    void choose(int index);

    QPointer<DirectoryList> m_list;
};
