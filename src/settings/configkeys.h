#pragma once

#include <QLatin1StringView>
#include <QString>
#include <array>

class ConfigFile;

inline constexpr QLatin1StringView ConfigSection{"Config"};

// A key of section "Config" with the value a new file holds and the text every reader
// passes as its default.
struct ConfigKey
{
    QLatin1StringView name;
    QLatin1StringView newFileValue;
    QLatin1StringView readDefault;
};

namespace ConfigKeys {

inline constexpr ConfigKey Words{QLatin1StringView("Words"), QLatin1StringView("6000"),
                                 QLatin1StringView("6000")};
inline constexpr ConfigKey Color{QLatin1StringView("Color"), QLatin1StringView("#000000"),
                                 QLatin1StringView("#000000")};
inline constexpr ConfigKey BackgroundColor{QLatin1StringView("Background-Color"),
                                           QLatin1StringView("#e5eaef"),
                                           QLatin1StringView("#e5eaef")};
inline constexpr ConfigKey BackgroundImage{QLatin1StringView("Background-Image"),
                                           QLatin1StringView(""), QLatin1StringView("")};
inline constexpr ConfigKey LineHeight{QLatin1StringView("Line-Height"), QLatin1StringView("200%"),
                                      QLatin1StringView("200%")};
inline constexpr ConfigKey FontSize{QLatin1StringView("Font-Size"), QLatin1StringView("14px"),
                                    QLatin1StringView("14px")};
inline constexpr ConfigKey ScrollTime{QLatin1StringView("ScrollTime"), QLatin1StringView("30"),
                                      QLatin1StringView("30")};
// The one key whose new-file value and read default differ.
inline constexpr ConfigKey Width{QLatin1StringView("Width"), QLatin1StringView("500px"),
                                 QLatin1StringView("600px")};
inline constexpr ConfigKey FileList{QLatin1StringView("FileList"), QLatin1StringView("True"),
                                    QLatin1StringView("True")};
inline constexpr ConfigKey Path{QLatin1StringView("Path"), QLatin1StringView(""),
                                QLatin1StringView("")};
inline constexpr ConfigKey File{QLatin1StringView("File"), QLatin1StringView(""),
                                QLatin1StringView("")};
inline constexpr ConfigKey Page{QLatin1StringView("Page"), QLatin1StringView(""),
                                QLatin1StringView("")};

// In the order a new file lists them.
inline constexpr std::array<ConfigKey, 12> All{
    Words,    Color,      BackgroundColor, BackgroundImage, LineHeight,
    FontSize, ScrollTime, Width,           FileList,        Path,
    File,     Page};

} // namespace ConfigKeys

// configFolder ends with a separator.
QString configFilePath(const QString &configFolder);

// A file, not a directory, stands at the path.
bool configFileExists(const QString &fullPath);

// The twelve keys of a new file, in order, in one replace: a start cut short leaves all or none.
void writeFirstRunContent(ConfigFile &config);

// What the set-up does before it reads the file: clears away what killed writes left beside
// it and, when there is no file, writes the first-run content.
void prepareConfigFile(ConfigFile &config);

QString readKey(const ConfigFile &config, const ConfigKey &key);
void writeKey(ConfigFile &config, const ConfigKey &key, const QString &value);
