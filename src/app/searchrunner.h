#pragma once

#include "pages/textsearch.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <exception>
#include <memory>

// What a search looks for, in the book, at the page size and in the encoding the window had
// when it began.
struct SearchRequest
{
    QString file;
    QString query;
    qint64 from;
    SearchDirection direction;
    qint32 wordsPerPage;
    TextEncoding encoding = TextEncoding::Undecided; // as the book is read
};

// Runs searches on the application's thread pool, so that the window goes on answering while
// one reads a large book. A new search or cancel() stops the one under way, whose answer then
// never comes; an answer comes back in the event loop.
class SearchRunner final : public QObject
{
    Q_OBJECT

public:
    explicit SearchRunner(QObject *parent);
    // Stops the searches and waits for them: a stopped one ends within a block.
    ~SearchRunner() override;

    void start(const SearchRequest &request);
    void cancel();

Q_SIGNALS:
    void finished(const SearchRequest &request, const SearchHit &hit);
    // What the search threw (the book could not be read).
    void failed(const std::exception_ptr &error);

private:
    void deliver(quint64 ticket, const SearchRequest &request, const SearchHit &hit,
                 const std::exception_ptr &error);

    std::shared_ptr<std::atomic<bool>> m_cancel;
    // The search whose answer is awaited; any other answer is dropped.
    quint64 m_ticket = 0;
    QList<QFuture<void>> m_tasks;
};
