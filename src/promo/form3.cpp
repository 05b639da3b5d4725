/*
 * Builds a fixed-size dialog filled by one browser view and requests its page during construction.
 * A message filter registered for the dialog passes messages to ApplicationEvents1Message, which
 * marks the unwanted ones as handled.
 */
#include "promo/form3.h"

#include "promo/vendoraddresses.h"
#include "widgets/browserview.h"
#include "widgets/dialogframe.h"
#include "widgets/errorbox.h"
#include "widgets/messagefilters.h"

#include <QVBoxLayout>

namespace {

constexpr QSize ClientSize(507, 303);

} // namespace

Form3::Form3(QString appDir, QString vendorUrl, QWidget *parent)
    : QDialog(parent, FixedDialogFlags), m_aboutUrl(aboutPageUrl(vendorUrl)),
      m_ad(new BrowserView(std::move(appDir), this, BrowserView::Source::Network))
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("关于[KavrinTXT小说阅读器]"));
    fillWithButtonFace(this);

    m_ad->setObjectName(QStringLiteral("ad"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_ad);
    fixSizeAndCentre(this, ClientSize);

    MessageFilterList::add(this, [this](const FilterMessage &message, bool &handled) {
        ApplicationEvents1Message(message, handled);
    });
    // A request that throws is reported in the error box, and the dialog is still constructed.
    guarded([this] { FormCreate(); });
}

void Form3::FormCreate()
{
    m_ad->Navigate(QStringLiteral("about:blank"));
    m_ad->Navigate(m_aboutUrl);
}

void Form3::ApplicationEvents1Message(const FilterMessage &message, bool &handled)
{
    // This rule holds only inside the browser's own window tree, while Ctrl+N is taken wherever
    // the message is aimed. A true passed in through handled is kept.
    if (isRightRelease(message.event) && isDescendantOf(message.target, m_ad->viewWindow()))
        handled = true;
    if (isControlN(message.event))
        handled = true;
}
