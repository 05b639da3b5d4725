#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// The text of an INI file, UTF-8 bytes. Section and key names match without regard to case and
// the first matching section, and in it the first matching key line, is the one read and written.

// The value on the key's line, blanks around it trimmed and one pair of enclosing double quotes
// taken off; nothing when the section or the key line is absent.
std::optional<QByteArray> iniValue(const QByteArray &content, const QString &section,
                                   const QString &key);

// Whether the names and the value fit on their lines so that they read back as given.
bool iniStorable(const QString &section, const QString &key, const QString &value);

// The key's line replaced, or added at the end of its section or of a new last section; every
// other byte stays. Values that reading would trim or unquote are written in double quotes.
QByteArray iniWithValue(const QByteArray &content, const QString &section, const QString &key,
                        const QString &value);

// Every key line of the first matching section in the order they stand, each key as written and
// its value as iniValue reads it; empty when the section is absent.
QList<QPair<QByteArray, QByteArray>> iniSection(const QByteArray &content, const QString &section);

// The key's line taken out; every other byte stays.
QByteArray iniWithoutKey(const QByteArray &content, const QString &section, const QString &key);

// The first matching section taken out, its heading and every line up to the next section.
QByteArray iniWithoutSection(const QByteArray &content, const QString &section);
