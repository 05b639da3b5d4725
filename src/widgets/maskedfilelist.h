#pragma once

#include <QListWidget>

// The files of one directory whose names match a mask, as bare names. The list reads the
// disk only when told to: it does not watch the directory.
class MaskedFileList final : public QListWidget
{
    Q_OBJECT

public:
    explicit MaskedFileList(QWidget *parent = nullptr);

    // Patterns separated by ';', matched without regard to case.
    void setMask(const QString &mask);

    // Absolute, without a trailing separator except "/"; empty until one is set.
    QString directory() const { return m_directory; }
    // Reads the directory when it differs from the one listed. One that cannot be read lists
    // no files: the directory list reports such a directory before it passes it on.
    void setDirectory(const QString &dir);
    void reread();

    QString selectedName() const;

Q_SIGNALS:
    void doubleClicked();
    // Each typed character, Enter as '\r', before the list acts on the key.
    void characterTyped(QChar ch);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_mask;
    QString m_directory;
};
