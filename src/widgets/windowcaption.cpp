#include "widgets/windowcaption.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <xcb/xcb.h>

namespace {

// Qt names a window with an empty title after the application; take that name away again.
void removeFallbackTitle(QWidget *window)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window->windowHandle())
        return;
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    static const char Name[] = "_NET_WM_NAME";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof Name - 1, Name), nullptr);
    if (!atom)
        return;
    xcb_delete_property(connection, xcb_window_t(window->windowHandle()->winId()), atom->atom);
    free(atom);
    xcb_flush(connection);
}

} // namespace

void setWindowCaption(QWidget *window, const QString &caption)
{
    // Qt reads "[*]" in a title as the modified mark; doubled, it shows as written.
    window->setWindowTitle(QString(caption).replace(QLatin1String("[*]"), QLatin1String("[*][*]")));
    if (caption.isEmpty())
        removeFallbackTitle(window);
}
