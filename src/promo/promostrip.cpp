/*
 * Requests a page and, tick by tick, searches its body for a marker; finding it stops the timer
 * and makes the pad visible. The look counter runs on for the object's whole life, as start() does
 * not reset it.
 */
#include "promo/promostrip.h"

#include "widgets/browserview.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

constexpr qint32 LastLook = 31;

const QString &successMarker()
{
    static const QString marker = QStringLiteral("<!--显示成功-->");
    return marker;
}

} // namespace

PromoStrip::PromoStrip(BrowserView *ad, QWidget *pad, QTimer *timer, QString stripUrl,
                       QObject *parent)
    : QObject(parent), m_ad(ad), m_pad(pad), m_timer(timer), m_stripUrl(std::move(stripUrl))
{
}

void PromoStrip::start()
{
    // Calling start() on an active QTimer would begin its interval anew.
    if (!m_timer->isActive())
        m_timer->start();
    m_ad->Navigate(m_stripUrl);
}

void PromoStrip::look()
{
    ++m_adPollCount;
    // The 31st look stops the timer yet still reads the page; a 32nd call returns without reading.
    if (m_adPollCount >= LastLook)
        m_timer->stop();
    // Answers come in the order of the looks, so none arrives after the last look's answer.
    if (m_adPollCount > LastLook)
        return;
    // The answer may come after the strip is destroyed; the QPointer is then null and the answer
    // is dropped.
    m_ad->readBodyMarkup([strip = QPointer<PromoStrip>(this)](const QString &markup) {
        if (strip && markup.contains(successMarker()))
            strip->showStrip();
    });
}

void PromoStrip::showStrip()
{
    m_timer->stop();
    m_pad->setVisible(true);
}
