#pragma once

#include <QListWidget>
#include <QPointer>
#include <functional>

class MaskedFileList;

// The current directory as a path from its volume's root, one row a directory, then its
// sub-directories. Double-click or Enter on a row makes that row's directory the current one.
class DirectoryList final : public QListWidget
{
    Q_OBJECT

public:
    static constexpr int PathRole = Qt::UserRole;

    // Starts in the process's current directory.
    explicit DirectoryList(QWidget *parent = nullptr);

    QString directory() const { return m_directory; }
    // Throws AppError when dir cannot be entered; then nothing changes.
    void setDirectory(const QString &dir);

    QString rowPath(int row) const;
    // Against the tree shown; empty when no row is selected.
    QString selectedPath() const;

    // The file list lists this list's directory from now on.
    void setFileList(MaskedFileList *files);
    // Runs on a double-click while the old tree is still shown with the clicked row selected;
    // false keeps the directory.
    void setDoubleClickHandler(std::function<bool()> handler);

Q_SIGNALS:
    void directoryChanged(const QString &dir);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showTree(const QStringList &subdirectories);
    void addRow(const QString &text, const QString &path, int indent, QStyle::StandardPixmap icon);
    void enter(const QString &path);

    QString m_directory;
    QPointer<MaskedFileList> m_files;
    std::function<bool()> m_doubleClickHandler;
};
