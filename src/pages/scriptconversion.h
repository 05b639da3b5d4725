#pragma once

#include <QString>

// Simplified and traditional Chinese, converted by OpenCC with its standard configurations
// (s2t, t2s), phrases first, then characters.
enum class ScriptConversion : quint8
{
    None,
    ToTraditional,
    ToSimplified
};

// The text in the other script; unchanged for None, or when OpenCC or its configuration is
// missing. The number of UTF-16 units may change (a phrase may turn into one of another
// length), so only finished text is converted, never offsets.
QString convertScript(const QString &text, ScriptConversion conversion);
