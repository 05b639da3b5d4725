/*
 * Builds the HTML document that shows one page, and maps a position in the shown text back to the
 * page's own text. composeDocument copies the template, fills in the settings after filtering each
 * for the place it lands in, CSS or script, and puts the escaped page text in last.
 * pageOffsetOfShown undoes what the HTML parser does to line breaks in that text, so it depends on
 * the page being placed directly after the opening pre tag.
 */
#include "pages/pagetemplate.h"

#include <utility>

// The raw pieces join into one line without breaks. The names in braces are matched exactly, case
// included, by composeDocument, so a renamed one must change in both places. A double click starts
// the timer that scrolls by one pixel a tick; a mouse press stops it, as does a scroll position
// that no longer follows the counter at the end of the page.
const QString PageTemplate = QStringLiteral(
    R"~(<html><head><meta http-equiv="Content-Type" content="text/html; charset=utf-8" />)~"
    R"~(<style type="text/css">)~"
    R"~(body {color: {color};background-color:{Background-Color};font-family: Arial, Helvetica, sans-serif, "宋体";text-align: center;cursor: default;{background-image};})~"
    R"~(pre {word-wrap: break-word;width:{width};margin-left:auto;margin-right:auto;line-height: {line-height};text-align: left;font-size: {font-size};})~"
    R"~(</style></head>)~"
    R"~(<body onselectstart="return false" onmousedown="initdrag()" onmousemove="startdrag()" onmouseup="enddrag()">)~"
    R"~({TXT})~"
    R"~(</body></html>)~"
    R"~(<script type="text/JavaScript">)~"
    R"~(var currentpos,timer;)~"
    R"~(function initialize(){timer=setInterval ("scrollwindow ()",{scrollwindow});})~"
    R"~(function sc(){clearInterval(timer);})~"
    R"~(function scrollwindow(){currentpos=document.body.scrollTop;window.scroll(0,++currentpos);if (currentpos !=document.body.scrollTop)sc();})~"
    R"~(document.onmousedown=sc;document.ondblclick=initialize;)~"
    R"~(</script>)~"
    R"~(<script type="text/JavaScript">)~"
    R"~(var scrollcount=0;var dragy;var scrollarrowtop;)~"
    R"~(function initdrag() {scrollcount=1;dragy=event.clientY;})~"
    R"~(function startdrag() {if (scrollcount==1) {window.scrollBy(0,dragy-event.clientY);document.body.style.cursor="move";dragy=event.clientY;}})~"
    R"~(function enddrag(){document.body.style.cursor="";scrollcount=0;})~"
    R"~(</script>)~");

namespace {

// Works in one pass, so the ampersands it writes are not escaped again: "a<b & c" gives "a&lt;b
// &amp; c". Quotes stay as they are, since the result is used as element content and not inside an
// attribute.
QString escapedForHtml(const QString &text)
{
    QString escaped;
    // An eighth more room than the text spares most regrowth; a text with more entities still
    // fits, as the string grows.
    escaped.reserve(text.size() + text.size() / 8);
    for (const QChar character : text) {
        switch (character.unicode()) {
        case u'&':
            escaped += QLatin1String("&amp;");
            break;
        case u'<':
            escaped += QLatin1String("&lt;");
            break;
        case u'>':
            escaped += QLatin1String("&gt;");
            break;
        default:
            escaped += character;
        }
    }
    return escaped;
}

// A setting's text as data inside a CSS declaration's value: nothing that could end the
// value, the rule or the style element (";", braces, quotes, a backslash escape, a comment,
// "<" or ">") is kept.
QString cssValue(const QString &value)
{
    // Characters are dropped singly and the rest is kept: url("a.png") becomes url(a.png).
    QString kept;
    for (const QChar character : value) {
        const char16_t unit = character.unicode();
        if (unit < 0x20 || unit == 0x7F || QStringView(u";{}\"'\\<>").contains(character))
            continue;
        // Looks at what was kept, not at the character before in the input: in "/;*" the semicolon
        // goes first, and the star would otherwise close up with the slash and open a comment.
        if (unit == u'*' && kept.endsWith(u'/'))
            continue;
        kept += character;
    }
    return kept;
}

// A setting's text as data inside a script's argument list: what is left can name or add
// numbers but cannot call, assign, end the argument or end the script element.
QString scriptValue(const QString &value)
{
    // Lists what may stay rather than what must go: "50);alert(1" is left as "50alert1".
    QString kept;
    for (const QChar character : value) {
        const char16_t unit = character.unicode();
        if ((unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'z') ||
            (unit >= u'A' && unit <= u'Z') || QStringView(u"._$ +-").contains(character))
            kept += character;
    }
    return kept;
}

} // namespace

QString composeDocument(const RenderSettings &settings, const QString &pageText)
{
    const std::pair<QLatin1String, QString> replacements[] = {
        {QLatin1String("{color}"), cssValue(settings.TextColor)},
        {QLatin1String("{Background-Color}"), cssValue(settings.BackgroundColor)},
        {QLatin1String("{background-image}"), cssValue(settings.BackgroundImageCss)},
        {QLatin1String("{line-height}"), cssValue(settings.LineHeight)},
        {QLatin1String("{font-size}"), cssValue(settings.FontSize)},
        {QLatin1String("{scrollwindow}"), scriptValue(settings.ScrollTime)},
        {QLatin1String("{width}"), cssValue(settings.PageWidth)},
    };
    QString document = PageTemplate;
    // Both filters drop braces, so no filled-in value can form a placeholder that a later round
    // would replace.
    for (const auto &[placeholder, value] : replacements)
        document.replace(placeholder, value);
    // The page text comes last because it may hold braces itself: a book containing "{color}"
    // shows it unchanged.
    return document.replace(QLatin1String("{TXT}"), QLatin1String("<pre>") +
                                                        escapedForHtml(pageText) +
                                                        QLatin1String("</pre>"));
}

// For "\r\nab\r\nc" the view shows "ab", a break and "c". Shown offset 3 starts at 2, past the
// dropped break, steps over "a" and "b" to 4 and over CR LF to 6, the "c". An offset past the end
// gives the page's size.
qsizetype pageOffsetOfShown(QStringView page, qsizetype shownOffset)
{
    // The bound is tested before the next unit is read, so a CR that ends the page counts as a
    // lone one.
    const auto breakLength = [&page](qsizetype at) {
        return page[at] == u'\r' && at + 1 < page.size() && page[at + 1] == u'\n' ? 2 : 1;
    };
    qsizetype at = 0;
    if (!page.isEmpty() && (page[0] == u'\r' || page[0] == u'\n'))
        at = breakLength(0);
    for (qsizetype shown = 0; shown < shownOffset && at < page.size(); ++shown)
        at += page[at] == u'\r' ? breakLength(at) : 1;
    return at;
}

QString statusText(qint32 page, qint32 pageCount)
{
    // QString::number ignores the locale, so the digits are never grouped.
    return QStringLiteral("当前是第 %1 页（共%2页）")
        .arg(QString::number(page), QString::number(pageCount));
}
