#pragma once

#include <QString>
#include <optional>

// A place in a book kept by the reader, with the first characters of its line and a note.
struct Bookmark
{
    qint64 offset = 0; // of the line's first character, in UTF-16 units of the book's text
    QString made;      // when, in ISO 8601 UTC
    QString excerpt;   // the line's first characters, as shown then
    QString note;

    bool operator==(const Bookmark &) const = default;
};

// Notes and excerpts longer than these are cut, never inside a character: the stored line
// stays below the value length Config.ini reads back.
inline constexpr qsizetype MaxNoteLength = 400;
inline constexpr qsizetype MaxExcerptLength = 40;

// The text cut to at most length UTF-16 units, a surrogate pair kept whole.
QString cutText(const QString &text, qsizetype length);

// One line of Config.ini: offset, time, excerpt and note apart by tabs, with the backslash,
// tab, line feed and carriage return escaped in the texts.
QString bookmarkLine(const Bookmark &bookmark);
// Nothing for a line that does not read as one.
std::optional<Bookmark> bookmarkFromLine(const QString &line);
