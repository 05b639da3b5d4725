#pragma once

#include <QString>

// A piece of a page's text read aloud at once: up to and with 。！？, or up to a line end.
struct Sentence
{
    qsizetype start = -1; // -1: none is left
    qsizetype length = 0;
};

// The first sentence that starts at from or later and holds more than blanks.
Sentence nextSentence(QStringView text, qsizetype from);
