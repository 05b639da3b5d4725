#pragma once

#include <QObject>
#include <QTimer>

class QWebEnginePage;

// Ends the renderer of a page that loads for too long or whose renderer grows past a bound, so
// that an endless, huge or dripping answer can neither hold the view nor take the machine's
// memory; the view then comes back blank.
class RendererGuard final : public QObject
{
    Q_OBJECT

public:
    explicit RendererGuard(QWebEnginePage *page);

private:
    qint64 separateRenderer() const;
    void sample();
    void endRenderer();

    QWebEnginePage *m_page;
    QTimer m_sampler;
    QTimer m_loadDeadline;
};
