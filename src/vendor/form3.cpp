/*
 * Shows a web page in a dialog of fixed size and holds back some input while its message filter is
 * registered. The constructor builds the page view first, then registers the filter, which uses
 * that view, and last has FormCreate load the page. The filter's decisions are made in
 * ApplicationEvents1Message, which marks a message as handled.
 */
#include "vendor/form3.h"

#include "platform/apperror.h"
#include "platform/messagefilters.h"
#include "render/browserview.h"
#include "vendor/vendorpages.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr QSize ClientSize(507, 303);

// The type is tested before the cast, since the event may be of any class.
bool isRightRelease(const QEvent *event)
{
    return event->type() == QEvent::MouseButtonRelease &&
           static_cast<const QMouseEvent *>(event)->button() == Qt::RightButton;
}

// A key pressed with Alt held is a system key, which no rule looks at.
bool isControlN(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    // Shift is not looked at, so Ctrl+Shift+N matches too.
    return key->key() == Qt::Key_N && (key->modifiers() & Qt::ControlModifier) &&
           !(key->modifiers() & Qt::AltModifier);
}

} // namespace

Form3::Form3(QString appDir, QString vendorUrl, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_aboutUrl(aboutPageUrl(vendorUrl)), m_ad(new BrowserView(std::move(appDir), this))
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("关于[KavrinTXT小说阅读器]"));
    // Without this a child widget's background is not filled from its palette; the Window colour
    // is then set to that of buttons.
    setAutoFillBackground(true);
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);

    m_ad->setObjectName(QStringLiteral("ad"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_ad);
    setFixedSize(ClientSize);
    // Placed once: later openings keep wherever the user left it.
    QRect frame(QPoint(), ClientSize);
    // Moves the rectangle without resizing it, so its top left corner is where a dialog of this
    // size sits centred in the screen area free of taskbars.
    frame.moveCenter(screen()->availableGeometry().center());
    move(frame.topLeft());

    MessageFilterList::add(this, [this](const FilterMessage &message, bool &handled) {
        ApplicationEvents1Message(message, handled);
    });
    guarded([this] { FormCreate(); });
}

void Form3::FormCreate()
{
    m_ad->Navigate(QStringLiteral("about:blank"));
    m_ad->Navigate(m_aboutUrl);
}

void Form3::ApplicationEvents1Message(const FilterMessage &message, bool &handled)
{
    // A right release is held back only over the page view and what lies inside it; elsewhere it
    // passes.
    if (isRightRelease(message.event) && isDescendantOf(message.target, m_ad->ViewWindow()))
        handled = true;
    // No target is tested here, so Ctrl+N is held back wherever it was headed.
    if (isControlN(message.event))
        handled = true;
}
