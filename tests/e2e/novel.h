#pragma once

#include "support/filebytes.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

// The book the end-to-end cases read, written to path with its folder made first: numbered
// lines of 40 Chinese characters, 20000 in all, so that no two parts of a page look alike and
// each page is far taller than the view.
[[nodiscard]] inline bool writeNovel(const QString &path)
{
    const QString pool = QStringLiteral("天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏闰余成岁"
                                        "律吕调阳云腾致雨露结为霜金生丽水玉出昆冈剑号巨阙珠称夜光");
    QString text;
    for (int line = 0; line * 40 < 20000; ++line) {
        text += QStringLiteral("第%1行　").arg(line + 1);
        for (int column = 0; column < 40; ++column)
            text += pool[(line * 7 + column * 3) % pool.size()];
        text += QStringLiteral("\r\n");
    }
    return QDir().mkpath(QFileInfo(path).path()) && writeBytes(path, text.toUtf8());
}
