#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// Drawn by our code at start-up, no binary assets.

// The pictures of the toolbar, 60 x 20 on a transparent background: 0 "打开文件",
// 1 a left-pointing chevron then "侧边栏", 2 "系统设置", 3 "退出系统", 4 "关于Kavrin".
// Any other index gives a null pixmap. The captions are fill outlined in outline: black on white
// unless a dark palette asks for its own text colour.
QPixmap toolbarPicture(int index, const QColor &fill = Qt::black,
                       const QColor &outline = Qt::white);

// The program's icon, an open book with a Chinese character, drawn for each of the
// usual sizes from 16 to 256 pixels so that none of them is a blurred copy of another.
QIcon applicationIcon();
