#pragma once

#include "pages/textsearch.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;

// The find bar: a query, the next and previous buttons and a line saying how the search went.
// It stays open beside the page; Enter and F3 find the next match, Shift+F3 the previous.
class FindDialog final : public QDialog
{
    Q_OBJECT

public:
    FindDialog(QWidget *parent, std::function<void(SearchDirection)> find);

    // Shows the bar with the query selected for typing over.
    void showBar();

    QString query() const;
    void setStatus(const QString &text);

    QLineEdit *queryField() const { return m_query; }
    QLabel *statusLine() const { return m_status; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    const std::function<void(SearchDirection)> m_find;
    QLineEdit *m_query;
    QLabel *m_status;
};
