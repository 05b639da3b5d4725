/*
 * Reads display and speech preferences from a settings snapshot, and turns changes into lists of
 * writes. Nothing here touches the file: the caller has to pass the returned writes on to be
 * stored. The night switch decides which section both the reading and the writing of page colours
 * use, so the two stay in step.
 */
#include "settings/comfortsettings.h"

#include "settings/configkeys.h"

#include <QRegularExpression>

namespace {

const QString NightTextDefault = QStringLiteral("#c8c8c8");
const QString NightBackgroundDefault = QStringLiteral("#1e1e1e");

// Each colour falls back by itself, so a file with only one of the two keys still gives a full
// pair.
PageColors nightColors(const ConfigFile::Snapshot &config)
{
    return {config.value(ComfortSection, ComfortKeys::NightColor, NightTextDefault),
            config.value(ComfortSection, ComfortKeys::NightBackground, NightBackgroundDefault)};
}

QList<ConfigWrite> colorWrites(const QString &section, const QString &textKey,
                               const QString &backgroundKey, const PageColors &colors)
{
    return {{section, textKey, colors.text}, {section, backgroundKey, colors.background}};
}

} // namespace

QString steppedFontSize(const QString &size, int steps)
{
    // At most four digits are accepted, so toInt cannot overflow; "12345px" and "1.5em" do not
    // match and count as 14.
    static const QRegularExpression pixels(QStringLiteral("^\\s*(\\d{1,4})\\s*px\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pixels.match(size);
    const int from = match.hasMatch() ? match.captured(1).toInt() : 14;
    // "16px" with 2 steps gives "18px"; "71px" with 3 steps stops at "72px".
    return QString::number(qBound(SmallestFontPx, from + steps, LargestFontPx)) +
           QStringLiteral("px");
}

bool readsAtNight(const ConfigFile::Snapshot &config)
{
    // Only the exact text "1" turns night reading on; a missing key or "true" leaves it off.
    return config.value(ComfortSection, ComfortKeys::Night, QString()) == QLatin1String("1");
}

PageColors pageColors(const ConfigFile::Snapshot &config)
{
    if (readsAtNight(config))
        return nightColors(config);
    return {config.value(ConfigSection, ConfigKeys::Color.name, ConfigKeys::Color.readDefault),
            config.value(ConfigSection, ConfigKeys::BackgroundColor.name,
                         ConfigKeys::BackgroundColor.readDefault)};
}

QList<ConfigWrite> pageColorWrites(const ConfigFile::Snapshot &config, const PageColors &colors)
{
    // The switch must be read from the same snapshot the colours were shown from, or a night pair
    // could land in the day keys.
    if (readsAtNight(config))
        return colorWrites(ComfortSection, ComfortKeys::NightColor, ComfortKeys::NightBackground,
                           colors);
    return colorWrites(ConfigSection, ConfigKeys::Color.name, ConfigKeys::BackgroundColor.name,
                       colors);
}

QList<ConfigWrite> nightWrites(const ConfigFile::Snapshot &config, bool night)
{
    QList<ConfigWrite> writes{
        {ComfortSection, ComfortKeys::Night, night ? QStringLiteral("1") : QStringLiteral("0")}};
    // nightColors returns stored colours before defaults, so a pair the user has edited is written
    // back unchanged. Turning night off leaves the pair in the file for the next time.
    if (night)
        writes += colorWrites(ComfortSection, ComfortKeys::NightColor,
                              ComfortKeys::NightBackground, nightColors(config));
    return writes;
}

QString pageFontFamily(const ConfigFile::Snapshot &config)
{
    return config.value(ComfortSection, ComfortKeys::Font, QString()).trimmed();
}

QList<ConfigWrite> pageFontWrites(const ConfigFile::Snapshot &config, const QString &family)
{
    // An empty family equals a missing key and writes nothing, but where a family is kept it is
    // written to clear it.
    if (family == pageFontFamily(config))
        return {};
    return {{ComfortSection, ComfortKeys::Font, family}};
}

int speechRate(const ConfigFile::Snapshot &config)
{
    // toInt gives 0 for a missing or malformed value, which lies within the range.
    const int rate = config.value(ComfortSection, ComfortKeys::Rate, QString()).trimmed().toInt();
    return qBound(SlowestSpeechRate, rate, FastestSpeechRate);
}

QList<ConfigWrite> speechRateWrites(const ConfigFile::Snapshot &config, int rate)
{
    // The comparison uses the bounded rate: with "25" stored, choosing 10 writes nothing, since 25
    // already reads as 10.
    if (rate == speechRate(config))
        return {};
    return {{ComfortSection, ComfortKeys::Rate, QString::number(rate)}};
}
