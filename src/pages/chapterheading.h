#pragma once

#include <QStringView>

// Longest heading line, blanks at either end left out.
constexpr qsizetype kMaxHeadingLength = 40;

// The line without its blanks (spaces, tabs, full-width spaces) at either end.
QStringView stripBlanks(QStringView line);

// Whether a line (without its line end) is a chapter heading: 第 with a number and a unit, or
// a name such as 序章 or 后记, then a blank, punctuation, the line's end or, after a unit, a
// short title.
bool isHeading(QStringView line);

// The characters a heading can begin with, its blanks left out.
QStringView headingFirstCharacters();
