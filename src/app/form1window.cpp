#include "app/form1.h"
#include "base/apperror.h"
#include "settings/windowsettings.h"
#include "widgets/windowplacement.h"

#include <QCloseEvent>

// Where the reader window stands from one run to the next.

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
