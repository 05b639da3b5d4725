#pragma once

#include "pages/rendersettings.h"

#include <QString>

// The page document: one line with eight placeholders and the two scrolling scripts.
extern const QString PageTemplate;

// PageTemplate with the settings filled in, then the page, escaped, in a "pre" block.
QString composeDocument(const RenderSettings &settings, const QString &pageText);

// "当前是第 3 页（共12页）"
QString statusText(qint32 page, qint32 pageCount);
