#pragma once

#include <QObject>
#include <QString>

class BrowserView;
class QTimer;
class QWidget;

// The promotional strip at the foot of the reader window: its page is requested when the
// window shows, and looked into once a tick until its body carries the success marker or the
// 31st look has passed without it.
class PromoStrip final : public QObject
{
    Q_OBJECT

public:
    // ad lies inside pad; timer is the reader window's Timer1, whose ticks call look().
    PromoStrip(BrowserView *ad, QWidget *pad, QTimer *timer, QString stripUrl,
               QObject *parent = nullptr);

    // Enables the timer (a running one keeps its period) and requests the strip page.
    void start();

    // One tick's look; the engine answers later. Only the first 31 looks read the page.
    void look();

    qint32 AdPollCount() const { return m_adPollCount; }

private:
    void showStrip();

    BrowserView *m_ad;
    QWidget *m_pad;
    QTimer *m_timer;
    const QString m_stripUrl;
    qint32 m_adPollCount = 0;
};
