#include "app/form1.h"
#include "promo/promostrip.h"
#include "promo/vendoraddresses.h"
#include "widgets/browserview.h"

#include <QLayout>

// The strip's view starts a renderer of its own: made once the first page is in place, it
// leaves the start to the reading view. Its page is still asked for at once then.

void Form1::makeStripAfterFirstPage()
{
    m_wb->afterWrittenPages([this] { strip(); });
}

BrowserView *Form1::ad()
{
    strip();
    return m_ad;
}

void Form1::whenFirstPageInPlace(std::function<void()> then)
{
    if (m_strip)
        then();
    else
        connect(this, &Form1::firstPageInPlace, this, std::move(then), Qt::SingleShotConnection);
}

PromoStrip *Form1::strip()
{
    if (m_strip)
        return m_strip;
    m_ad = new BrowserView(m_folders.data(), m_pad, BrowserView::Source::Network);
    m_ad->setObjectName(QStringLiteral("ad"));
    m_pad->layout()->addWidget(m_ad);
    m_ad->Navigate(QStringLiteral("about:blank"));
    m_strip = new PromoStrip(m_ad, m_pad, m_timer1, stripPageUrl(m_vendorUrl), this);
    if (m_shownOnce)
        m_strip->start();
    Q_EMIT firstPageInPlace();
    return m_strip;
}
