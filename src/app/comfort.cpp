#include "app/comfort.h"

#include "session/readingsession.h"
#include "settings/comfortsettings.h"
#include "settings/configfile.h"
#include "settings/configkeys.h"
#include "widgets/browserview.h"
#include "widgets/errorbox.h"
#include "widgets/messagefilters.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWheelEvent>

namespace {

// One notch of a common wheel.
constexpr int WheelNotch = 120;

// Ctrl with the plus of the main keys (Shift held) or of the keypad enlarges, as Ctrl+= does.
bool isOtherZoomInKey(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress || isSystemKey(event))
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    return modifiers == Qt::ControlModifier &&
           (key->key() == Qt::Key_Plus ||
            (key->key() == Qt::Key_Equal && key->modifiers().testFlag(Qt::ShiftModifier)));
}

// Grey on near-black around the page, so that the window does not glare beside it.
QPalette nightPalette()
{
    const QColor text(0xc8, 0xc8, 0xc8);
    const QColor dimText(0x80, 0x80, 0x80);
    QPalette palette(QColor(0x35, 0x35, 0x35), QColor(0x2b, 0x2b, 0x2b));
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    palette.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x26));
    palette.setColor(QPalette::ToolTipBase, QColor(0x2b, 0x2b, 0x2b));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, dimText);
    palette.setColor(QPalette::Highlight, QColor(0x3d, 0x6a, 0x99));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x7a, 0xa6, 0xda));
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, dimText);
    return palette;
}

} // namespace

Comfort::Comfort(const ReaderParts &parts) : ReaderFeature(parts) {}

// The program's own palette comes back with the window that took it over.
Comfort::~Comfort()
{
    if (m_night)
        QApplication::setPalette(m_dayPalette);
}

QList<Command> Comfort::commands()
{
    return {
        {"ZoomIn", QStringLiteral("放大字体(&I)"), QKeySequence(Qt::CTRL | Qt::Key_Equal),
         [this] { zoomBy(1); }},
        {"ZoomOut", QStringLiteral("缩小字体(&R)"), QKeySequence(Qt::CTRL | Qt::Key_Minus),
         [this] { zoomBy(-1); }},
        {"Night", QStringLiteral("夜间模式(&M)"), QKeySequence(Qt::Key_F9),
         [this] { toggleNight(); }},
    };
}

void Comfort::readSettings(const ConfigFile::Snapshot &snapshot)
{
    showNight(readsAtNight(snapshot));
    m_parts.view->useFontFamily(pageFontFamily(snapshot));
}

// Stored as the settings dialog stores it, then shown as its OK shows it.
void Comfort::zoomBy(int steps)
{
    {
        ConfigFile config(m_parts.session->configPath());
        config.update([steps](const ConfigFile::Snapshot &snapshot) {
            const QString size = snapshot.value(ConfigSection, ConfigKeys::FontSize.name,
                                                ConfigKeys::FontSize.readDefault);
            return QList<ConfigWrite>{
                {ConfigSection, ConfigKeys::FontSize.name, steppedFontSize(size, steps)}};
        });
    }
    m_parts.rerunSetup();
}

// Ctrl with the wheel over the page, or with the other plus keys, steps the font size.
bool Comfort::takeInput(const FilterMessage &message)
{
    if (!message.target || message.target->window() != m_parts.window)
        return false;
    if (isOtherZoomInKey(message.event)) {
        runGuardedLater(this, [this] { zoomBy(1); });
        return true;
    }
    if (message.event->type() != QEvent::Wheel ||
        !isDescendantOf(message.target, m_parts.view->viewWindow()))
        return false;
    const auto *wheel = static_cast<const QWheelEvent *>(message.event);
    if (wheel->modifiers() != Qt::ControlModifier)
        return false;
    // Fine-grained wheels send small turns; each full notch of them is one step.
    m_zoomWheel += wheel->angleDelta().y();
    const int steps = m_zoomWheel / WheelNotch;
    m_zoomWheel -= steps * WheelNotch;
    if (steps != 0)
        guarded([&] { zoomBy(steps); });
    return true;
}

void Comfort::toggleNight()
{
    {
        ConfigFile config(m_parts.session->configPath());
        config.update([](const ConfigFile::Snapshot &snapshot) {
            return nightWrites(snapshot, !readsAtNight(snapshot));
        });
    }
    m_parts.rerunSetup();
}

void Comfort::showNight(bool night)
{
    if (auto *entry = m_parts.window->findChild<QAction *>(QStringLiteral("Night"))) {
        entry->setCheckable(true);
        entry->setChecked(night);
    }
    if (night == m_night)
        return;
    m_night = night;
    if (night) {
        m_dayPalette = QApplication::palette();
        QApplication::setPalette(nightPalette());
    } else {
        QApplication::setPalette(m_dayPalette);
    }
}
