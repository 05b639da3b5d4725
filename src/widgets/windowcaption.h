#pragma once

#include <QString>

class QWidget;

// Shows caption as the window's title exactly as written: "[*]" stays literal, and an empty
// caption stays empty instead of the application name Qt puts in its place.
void setWindowCaption(QWidget *window, const QString &caption);
