/*
 * An event filter on the dialog turns its file system model's watching on at Show and off at Hide.
 * The filter is a child object of the dialog, so the dialog owns it and deletes it.
 */
#include "widgets/dialogfolderwatch.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>

namespace {

class FolderWatch final : public QObject
{
public:
    FolderWatch(QFileDialog *dialog, QFileSystemModel *model) : QObject(dialog), m_model(model)
    {
        m_model->setOption(QFileSystemModel::DontWatchForChanges, true);
        dialog->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            m_model->setOption(QFileSystemModel::DontWatchForChanges, false);
            // The model lists and watches a folder when it becomes its root.
            const QString folder = static_cast<QFileDialog *>(watched)->directory().absolutePath();
            // The model ignores a root equal to the one it has, so it is emptied first; otherwise
            // the folder would not be listed again.
            m_model->setRootPath(QString());
            m_model->setRootPath(folder);
        } else if (event->type() == QEvent::Hide) {
            m_model->setOption(QFileSystemModel::DontWatchForChanges, true);
        }
        // Show and Hide still have to reach the dialog itself.
        return false;
    }

private:
    QFileSystemModel *m_model;
};

} // namespace

void watchFolderOnlyWhileShown(QFileDialog *dialog)
{
    if (auto *model = dialog->findChild<QFileSystemModel *>())
        new FolderWatch(dialog, model);
}
