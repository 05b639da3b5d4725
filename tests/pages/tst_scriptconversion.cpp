/*
 * Runs short strings through convertScript() in both directions and with no conversion, one table
 * row per case, and compares each result with the whole expected string.
 */
#include "pages/scriptconversion.h"

#include <QTest>

using namespace Qt::StringLiterals;

// OpenCC's standard configurations on real phrases, where one character alone would not
// tell the right form.
class TestScriptConversion final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void convertsPhrases_data()
    {
        QTest::addColumn<ScriptConversion>("conversion");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("converted");
        const auto toTraditional = ScriptConversion::ToTraditional;
        const auto toSimplified = ScriptConversion::ToSimplified;
        QTest::newRow("简体中文") << toTraditional << u"简体中文"_s << u"簡體中文"_s;
        QTest::newRow("头发: 发 as hair") << toTraditional << u"头发"_s << u"頭髮"_s;
        QTest::newRow("发展: 发 as to grow") << toTraditional << u"发展"_s << u"發展"_s;
        // 后 becomes 後 while the space, CR LF, letters and digits around it come through unchanged.
        QTest::newRow("line ends and ASCII stay")
            << toTraditional << u"第一章 后来\r\nOK 2024"_s << u"第一章 後來\r\nOK 2024"_s;
        QTest::newRow("簡體中文") << toSimplified << u"簡體中文"_s << u"简体中文"_s;
        QTest::newRow("頭髮") << toSimplified << u"頭髮"_s << u"头发"_s;
        // The mark must neither be dropped nor keep 头发 beside it from matching as a phrase.
        QTest::newRow("U+FEFF at the start and inside stays")
            << toTraditional << u"\uFEFF头发\uFEFF"_s << u"\uFEFF頭髮\uFEFF"_s;
        // 头发 would change under ToTraditional, so getting it back unchanged shows that None
        // converts nothing.
        QTest::newRow("no conversion") << ScriptConversion::None << u"头发"_s << u"头发"_s;
        // QString's == treats null and empty alike, so either result passes.
        QTest::newRow("empty") << toTraditional << QString() << QString();
    }

    void convertsPhrases()
    {
        QFETCH(ScriptConversion, conversion);
        QFETCH(QString, text);
        QTEST(convertScript(text, conversion), "converted");
    }
};

QTEST_GUILESS_MAIN(TestScriptConversion)
#include "tst_scriptconversion.moc"
