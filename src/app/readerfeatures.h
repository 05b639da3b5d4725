#pragma once

#include "app/readerfeature.h"

// Every feature of the reader window, in the order their commands stand in the context menu.
// A new feature is made here.
// frame: the window's parts around the page, which full screen hides.
QList<ReaderFeature *> makeReaderFeatures(const ReaderParts &parts, const QList<QWidget *> &frame);
