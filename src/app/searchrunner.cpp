/*
 * Each search runs as a pool task with its own stop flag and ticket number, and posts its result
 * to this object's thread. There deliver() compares tickets, so an answer that was already queued
 * when its search was cancelled is dropped.
 */
#include "app/searchrunner.h"

#include <QtConcurrent/QtConcurrentRun>

SearchRunner::SearchRunner(QObject *parent) : QObject(parent) {}

SearchRunner::~SearchRunner()
{
    cancel();
    // The tasks capture this, so none may outlive the object.
    for (QFuture<void> &task : m_tasks)
        task.waitForFinished();
}

void SearchRunner::start(const SearchRequest &request)
{
    cancel();
    // A fresh flag for each search: resetting a shared one could revive a task that had just been
    // told to stop.
    const auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_cancel = cancel;
    const quint64 ticket = m_ticket;
    m_tasks.removeIf([](const QFuture<void> &task) { return task.isFinished(); });
    // The task ends before this object does, so it may post its answer here.
    m_tasks.append(QtConcurrent::run([this, request, cancel, ticket] {
        SearchHit hit;
        std::exception_ptr error;
        try {
            hit = findText(request.file, request.query, request.from, request.direction,
                           request.wordsPerPage, request.encoding, cancel.get());
        } catch (...) {
            error = std::current_exception();
        }
        QMetaObject::invokeMethod(
            this, [this, ticket, request, hit, error] { deliver(ticket, request, hit, error); },
            Qt::QueuedConnection);
    }));
}

void SearchRunner::cancel()
{
    if (m_cancel)
        m_cancel->store(true);
    m_cancel.reset();
    // The flag alone cannot recall an answer already posted; the new number makes it stale.
    ++m_ticket;
}

void SearchRunner::deliver(quint64 ticket, const SearchRequest &request, const SearchHit &hit,
                           const std::exception_ptr &error)
{
    if (ticket != m_ticket)
        return;
    m_cancel.reset();
    ++m_ticket;
    if (error)
        Q_EMIT failed(error);
    else
        Q_EMIT finished(request, hit);
}
