/*
 * Pins the text of the HTML page that composeDocument() builds from PageTemplate, seven settings
 * and the page text, and the status line made by statusText(). The tests share one set of default
 * settings, and fieldsOf() lets a data row name the setting to replace by its number. Page text
 * and settings are held to different rules: the page is escaped and keeps its braces, while a
 * setting loses the characters that could end its place in the style or script.
 */
#include "pages/pagetemplate.h"

#include <QTest>
#include <array>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Filled by position, so the values must follow the order of the members in RenderSettings. The
// tests below search for these exact values in the finished document.
RenderSettings defaults()
{
    return {u"#000000"_s, u"#e5eaef"_s, u"background-image:url(file:///app/BGImage/)"_s,
            u"200%"_s,    u"14px"_s,    u"30"_s,
            u"600px"_s};
}

// The position in this array is the "field" number of the data rows: 0 is the text colour, 3 the
// line height, 4 the font size, 5 the scroll interval. Reordering it silently points rows at other
// settings. The pointers lead into the argument, which must outlive them.
std::array<QString *, 7> fieldsOf(RenderSettings &settings)
{
    return {&settings.TextColor,  &settings.BackgroundColor, &settings.BackgroundImageCss,
            &settings.LineHeight, &settings.FontSize,        &settings.ScrollTime,
            &settings.PageWidth};
}

// The spelling counts, capitals included, because the searches are case-sensitive. The first seven
// stand in the order of fieldsOf(); {TXT} takes the page.
const QStringList kPlaceholders = {u"{color}"_s,
                                   u"{Background-Color}"_s,
                                   u"{background-image}"_s,
                                   u"{line-height}"_s,
                                   u"{font-size}"_s,
                                   u"{scrollwindow}"_s,
                                   u"{width}"_s,
                                   u"{TXT}"_s};

} // namespace

class TestPageTemplate final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void templateIsOneLineWithEachPlaceholderOnce()
    {
        // Counted in UTF-16 units, so each of the two characters of the font name 宋体 adds one. Any
        // edit that changes the template's length has to change this number too.
        QCOMPARE(PageTemplate.size(), 1259);
        QVERIFY(!PageTemplate.contains(u'\n'));
        QVERIFY(!PageTemplate.contains(u'\r'));
        for (const QString &placeholder : kPlaceholders)
            QCOMPARE(PageTemplate.count(placeholder), 1);
        QVERIFY(PageTemplate.startsWith(u"<html><head><meta http-equiv=\"Content-Type\""_s));
        QVERIFY(PageTemplate.endsWith(u"scrollcount=0;}</script>"_s));
    }

    void settingsFillTheStyle()
    {
        const QString document = composeDocument(defaults(), u"x"_s);
        // The page text "x" holds no placeholder, so one found here would be left over from the
        // template.
        for (const QString &placeholder : kPlaceholders)
            QVERIFY2(!document.contains(placeholder), qPrintable(placeholder));
        QVERIFY(document.contains(
            u"body {color: #000000;background-color:#e5eaef;font-family: Arial, Helvetica, "
            "sans-serif, \"宋体\";text-align: center;cursor: default;"
            "background-image:url(file:///app/BGImage/);}"_s));
        QVERIFY(document.contains(
            u"pre {word-wrap: break-word;width:600px;margin-left:auto;margin-right:auto;"
            "line-height: 200%;text-align: left;font-size: 14px;}"_s));
        QVERIFY(document.contains(u"timer=setInterval (\"scrollwindow ()\",30);"_s));
        QVERIFY(document.contains(u"onmouseup=\"enddrag()\"><pre>x</pre></body></html>"_s));
    }

    void pageBlock_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("block");

        QTest::newRow("empty page gives an empty pre block") << QString() << u"<pre></pre>"_s;
        QTest::newRow("& < > are escaped") << u"a<b>&c"_s << u"<pre>a&lt;b&gt;&amp;c</pre>"_s;
        // An ampersand is escaped even where it already begins an entity, so the reader sees the
        // five characters of the text and not a bare "&".
        QTest::newRow("an entity is escaped again") << u"&amp;"_s << u"<pre>&amp;amp;</pre>"_s;
        QTest::newRow("quotes and line ends pass unchanged")
            << u"\"'\r\n\t"_s << u"<pre>\"'\r\n\t</pre>"_s;
        // Replacing placeholders one after another over a document that already holds the page
        // would turn this {color} into #000000.
        QTest::newRow("placeholders in the page stay as written")
            << u"{color}{TXT}{width}"_s << u"<pre>{color}{TXT}{width}</pre>"_s;
    }

    void pageBlock()
    {
        QFETCH(QString, page);
        QFETCH(QString, block);
        const QString document = composeDocument(defaults(), page);
        QVERIFY(document.contains(u"enddrag()\">"_s + block + u"</body>"_s));
        // Compares the whole document: apart from its block, it must equal the one for an empty
        // page. The check above looks only at the block and its surroundings.
        QCOMPARE(document, composeDocument(defaults(), QString()).replace(u"<pre></pre>"_s, block));
    }

    void placeholdersInSettings_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");

        // Losing its braces, the value becomes the plain word "width" and cannot turn into 600px
        // in a later replacement.
        QTest::newRow("a placeholder in a setting is data: its braces go")
            << 0 << u"{width}"_s << u"body {color: width;"_s;
        QTest::newRow("a setting holding {TXT} does not receive the page")
            << 4 << u"{TXT}"_s << u"font-size: TXT;"_s;
        QTest::newRow("a colour function keeps its brackets and commas")
            << 0 << u"rgb(1, 2, 3)"_s << u"body {color: rgb(1, 2, 3);"_s;
        // The semicolons, the closing brace and the angle brackets go, while slashes and round
        // brackets stay: "</style>" becomes "/style", which no longer closes the element.
        QTest::newRow("a script in a colour loses what would end the style")
            << 0 << u"#000;}</style><script>alert(1)</script><style>"_s
            << u"body {color: #000/stylescriptalert(1)/scriptstyle;"_s;
        // Dropping the asterisk is enough, since "/" alone opens no comment.
        QTest::newRow("a comment cannot swallow the declarations after it")
            << 3 << u"1/*"_s << u"line-height: 1/;"_s;
        QTest::newRow("a plain interval passes unchanged")
            << 5 << u"30"_s << u"scrollwindow ()\",30);"_s;
        // The interval stands inside a script call, so it also loses round brackets, quotes and
        // slashes. What is left is 30alertxscript; the ");" after it belongs to the template.
        QTest::newRow("an interval cannot call or end the script")
            << 5 << u"30);alert('x');</script>("_s << u"scrollwindow ()\",30alertxscript);"_s;
        // Building the document with QString::arg() would take %1 and %2 for its own markers and
        // change this value.
        QTest::newRow("a percent sign passes unchanged")
            << 3 << u"%1%2"_s << u"line-height: %1%2;"_s;
    }

    void placeholdersInSettings()
    {
        QFETCH(int, field);
        QFETCH(QString, value);
        RenderSettings settings = defaults();
        *fieldsOf(settings)[field] = value;
        const QString document = composeDocument(settings, u"p"_s);
        QFETCH(QString, expected);
        QVERIFY2(document.contains(expected), qPrintable(document.left(400)));
    }

    // Whatever a setting holds, the page keeps the template's structure: the characters that
    // open and close its elements, rules, declarations and script calls stand where they stood.
    void aSettingCannotChangeThePagesStructure_data()
    {
        QTest::addColumn<int>("field");
        // Labels only, but in the order of fieldsOf(), so that a failing row names the setting it
        // really changed.
        const char *const names[] = {"Color",      "Background-Color", "background picture",
                                     "LineHeight", "Font-Size",        "ScrollTime",
                                     "Width"};
        for (int field = 0; field < 7; ++field)
            QTest::newRow(names[field]) << field;
    }

    void aSettingCannotChangeThePagesStructure()
    {
        QFETCH(int, field);
        // Holds at least one of each character counted below, along with line ends, closing tags
        // and two placeholders.
        const QString hostile =
            u"x;}{\"'\\<>/**/\n\r(),=`</style><script>top.x=1</script></pre>{TXT}{color}"_s;
        RenderSettings settings = defaults();
        *fieldsOf(settings)[field] = hostile;
        // The baseline has the same field empty, so its counts come from the template and the
        // other six settings. Equal counts then mean that the hostile value added none of these
        // characters.
        RenderSettings empty = defaults();
        *fieldsOf(empty)[field] = QString();
        const QString document = composeDocument(settings, u"p"_s);
        const QString plain = composeDocument(empty, u"p"_s);
        // Brackets and commas belong to CSS values (rgb()) but never to the interval.
        const QString structural = field == 5 ? u";{}\"'<>/*\\=`(),"_s : u";{}\"'<>*\\"_s;
        for (const QChar character : structural)
            QVERIFY2(document.count(character) == plain.count(character),
                     qPrintable(QString(character) + u" in "_s + document.left(500)));
        QVERIFY(!document.contains(u"<script>top"_s));
        // A second block would mean that the {TXT} inside the setting had received the page.
        QCOMPARE(document.count(u"<pre>"_s), 1);
    }

    void status_data()
    {
        QTest::addColumn<qint32>("page");
        QTest::addColumn<qint32>("pageCount");
        QTest::addColumn<QString>("text");

        // The full-width brackets are written as code points here and as characters in the rows
        // below; both spell the same text.
        QTest::newRow("page 3 of 12") << 3 << 12 << u"当前是第 3 页\uFF08共12页\uFF09"_s;
        // Page numbers outside the book are shown as given, neither raised to 1 nor cut to the
        // page count.
        QTest::newRow("page 0 as passed") << 0 << 1 << u"当前是第 0 页（共1页）"_s;
        QTest::newRow("negative page with its minus sign")
            << -5 << 3 << u"当前是第 -5 页（共3页）"_s;
        QTest::newRow("beyond the last page") << 4 << 3 << u"当前是第 4 页（共3页）"_s;
        // The lowest value has no positive counterpart in 32 bits, so formatting it by negating
        // first would overflow.
        QTest::newRow("the 32-bit ends")
            << std::numeric_limits<qint32>::min() << std::numeric_limits<qint32>::max()
            << u"当前是第 -2147483648 页（共2147483647页）"_s;
    }

    void status()
    {
        QFETCH(qint32, page);
        QFETCH(qint32, pageCount);
        QTEST(statusText(page, pageCount), "text");
    }
};

QTEST_GUILESS_MAIN(TestPageTemplate)
#include "tst_pagetemplate.moc"
