#pragma once

#include "pages/rendersettings.h"

#include <QString>

// The page document: one line with eight placeholders and the two scrolling scripts.
extern const QString PageTemplate;

// PageTemplate with the settings filled in, then the page, escaped, in a "pre" block.
QString composeDocument(const RenderSettings &settings, const QString &pageText);

// "当前是第 3 页（共12页）"
// The offset in the page's text of the character that its pre block shows at shownOffset: the
// HTML parser reads CR LF and a lone CR as one line break and drops a line break right after
// the opening tag.
qsizetype pageOffsetOfShown(QStringView page, qsizetype shownOffset);

QString statusText(qint32 page, qint32 pageCount);
