#pragma once

#include <QString>

// The declaration naming appDir + "BGImage/" + storedName (matched without regard to case) as
// a file URL of its bytes on disk; an empty name names the folder, so no picture shows. appDir
// ends with "/".
QString backgroundImageCss(const QString &appDir, const QString &storedName);
