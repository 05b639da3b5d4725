/*
 * Hands the window to QObject as parent, which deletes the feature.
 */
#include "app/readerfeature.h"

#include <QWidget>

ReaderFeature::ReaderFeature(const ReaderParts &parts) : QObject(parts.window), m_parts(parts) {}
