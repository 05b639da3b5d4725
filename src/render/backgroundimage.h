#pragma once

#include <QString>

// "background-image:url(" + the file URL of appDir + "BGImage/" + storedName + ")", with
// storedName matched to the folder's files without regard to case; an empty name names the
// folder itself, so no picture shows. appDir ends with "/".
QString backgroundImageCss(const QString &appDir, const QString &storedName);
