#pragma once

#include "pages/textsearch.h"

#include <QDialog>

class QLabel;
class QLineEdit;

// The find window: a query, the next and previous buttons and a line saying how the search went.
// It stays open beside the page; Enter and F3 find the next match, Shift+F3 the previous.
class FindDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit FindDialog(QWidget *parent);

    // Shows the window with the query selected for typing over.
    void showWithQuerySelected();

    QString query() const;
    // The query cut short in the middle for a note about it.
    QString elidedQuery() const;
    // A note on how the search went; it ends the one that a search runs.
    void setStatus(const QString &text);
    // Notes that a search runs: Esc or an edit of the query then cancels it.
    void showSearching();

    QLineEdit *queryField() const { return m_query; }
    QLabel *statusLine() const { return m_status; }

Q_SIGNALS:
    void findRequested(SearchDirection direction);
    void searchCancelled();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void cancelSearch();

    QLineEdit *m_query;
    QLabel *m_status;
    bool m_searching = false;
};
