#pragma once

#include "base/programfolders.h"

#include <QString>

// The declaration naming storedName (matched without regard to case) in the first of the
// picture folders that holds it, the program's own when none does, as a file URL of its bytes
// on disk; an empty name names a folder, so no picture shows.
QString backgroundImageCss(const ProgramFolders &folders, const QString &storedName);
