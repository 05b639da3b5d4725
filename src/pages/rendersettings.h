#pragma once

#include <QString>

// The seven texts of the page's style, substituted into the page template as data.
struct RenderSettings
{
    QString TextColor;
    QString BackgroundColor;
    QString BackgroundImageCss;
    QString LineHeight;
    QString FontSize;
    QString ScrollTime;
    QString PageWidth;
};
