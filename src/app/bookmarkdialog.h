#pragma once

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;

// 添加书签: the first characters of the line kept and a note for it; Enter keeps the bookmark,
// Esc drops it.
class BookmarkDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit BookmarkDialog(QWidget *parent);

    // The note typed, empty for none; nothing when the bookmark was dropped.
    std::optional<QString> ask(const QString &excerpt);

    QLabel *excerptLine() const { return m_excerpt; }
    QLineEdit *noteField() const { return m_note; }

private:
    QLabel *m_excerpt;
    QLineEdit *m_note;
};
