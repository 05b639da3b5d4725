#pragma once

#include "app/readerfeature.h"

// Every feature of the reader window, in the order their commands stand in the context menu.
// A new feature is made here.
QList<ReaderFeature *> makeReaderFeatures(const ReaderParts &parts);
