#include "app/form1.h"
#include "base/apperror.h"
#include "settings/windowsettings.h"
#include "widgets/messagefilters.h"
#include "widgets/windowplacement.h"

#include <QCloseEvent>
#include <QKeyEvent>

// Where the reader window stands from one run to the next, and its full-screen keys.

namespace {

constexpr QSize DesignSize(834, 533);

} // namespace

void Form1::placeWindow()
{
    const std::optional<SavedWindow> saved = readSavedWindow(ConfigFile(configPath()).snapshot());
    if (saved)
        restoreOnScreen(this, saved->normalGeometry, saved->maximized, DesignSize);
    else
        placeOnScreen(this, DesignSize);
}

// In full screen the window still holds the size and maximised state it goes back to, and the
// next start gets those.
void Form1::saveWindow()
{
    try {
        ConfigFile config(configPath());
        storeWindow(config, {normalGeometry(), windowState().testFlag(Qt::WindowMaximized)});
    } catch (const AppError &) {
        // The user is leaving, so nothing is said; a failed replace left the file as it was.
    }
}

void Form1::closeEvent(QCloseEvent *event)
{
    saveWindow();
    QWidget::closeEvent(event);
}

// F11 enters and leaves full screen, keeping a maximised window's state for its return. Esc
// leaves it; outside full screen Esc goes on to where it always went.
bool Form1::takeFullScreenKey(const FilterMessage &message)
{
    const QKeyEvent *key = keyPressInWindow(message, this);
    if (!key || (key->modifiers() & ~Qt::KeypadModifier))
        return false;
    if (key->key() == Qt::Key_F11) {
        if (!key->isAutoRepeat())
            setWindowState(windowState() ^ Qt::WindowFullScreen);
        return true;
    }
    if (key->key() == Qt::Key_Escape && isFullScreen()) {
        setWindowState(windowState() & ~Qt::WindowFullScreen);
        return true;
    }
    return false;
}
