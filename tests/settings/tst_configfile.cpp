/*
 * Pins down byte for byte how ConfigFile reads and edits an INI-style text file. Each case starts
 * in a fresh temporary directory, puts raw bytes at a path, acts through ConfigFile or the key
 * helpers, and then compares the value read or the bytes left on disk. Table-driven cases check
 * the parsing and editing rules row by row. The others cover round trips, refused values,
 * obstacles on disk, replacement by rename and a folder named in GBK bytes. ConfigFile objects
 * often live in an inner block or a single statement, so that they are gone before the directory
 * is inspected.
 */
#include "base/apperror.h"
#include "base/nativepath.h"
#include "settings/configfile.h"
#include "settings/configkeys.h"
#include "settings/configlock.h"
#include "support/errortext.h"
#include "support/filebytes.h"
#include "support/rawnames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The expected bytes in the tables spell this name out as [Config], so the two must change
// together.
const QString Section = QStringLiteral("Config");
// Passed as the default to ReadValue. No test content holds this text, so getting it back proves
// that the default was used and not a stored or empty value.
const QString Absent = QStringLiteral("<default>");

} // namespace

// Qt Test runs each private slot as a test, and a slot named with _data fills the table for the
// slot of the same name. QFETCH looks a column up by name and type, so the addColumn calls, the
// order of the << operands and the QFETCH lines must agree.
class TestConfigFile final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function and again before every table row, so no row
    // sees a file left by the one before.
    void init()
    {
        // The assignment destroys the previous row's QTemporaryDir. By then cleanup() has already
        // removed its tree, raw names included.
        m_dir = std::make_unique<QTemporaryDir>();
        // A failure here makes Qt Test skip the row, so the test bodies can rely on an existing
        // directory.
        QVERIFY(m_dir->isValid());
        // This only composes the path. No file exists there until a case writes one, which
        // writeCreatesTheFile() and configFileExistence() depend on.
        m_path = m_dir->filePath(QStringLiteral("Config.ini"));
    }
    // Some cases make GBK names, which QTemporaryDir cannot remove.
    void cleanup() { QVERIFY(removeRawTree(QFile::encodeName(m_dir->path()))); }

    // A row holds the file's bytes, the section and key asked for, and the expected result. Absent
    // as the result means that the lookup must find nothing.
    void reading_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        const QString config = Section;
        const QString words = QStringLiteral("Words");
        QTest::newRow("the key's value")
            << QByteArray("[Config]\nWords=5\n") << config << words << QStringLiteral("5");
        QTest::newRow("section name matches without regard to case")
            << QByteArray("[cONFIG]\nWords=5\n") << config << words << QStringLiteral("5");
        QTest::newRow("key name matches without regard to case")
            << QByteArray("[Config]\nwORDS=5\n") << config << words << QStringLiteral("5");
        // The file holds Ä as the bytes C3 84 and the lookup asks for ä, so folding ASCII letters
        // alone would miss it. The hex escape ends at the r only because r is no hex digit; a
        // letter from a to f there would be drawn into the escape.
        QTest::newRow("non-ASCII names fold their case")
            << QByteArray("[Config]\n\xC3\x84rger=1\n") << config << QStringLiteral("ärger")
            << QStringLiteral("1");
        QTest::newRow("blanks around key and value are trimmed")
            << QByteArray("[Config]\n \t Words \t= \t5 \t\n") << config << words
            << QStringLiteral("5");
        QTest::newRow("blanks around the section name are trimmed")
            << QByteArray("  [ Config ]  \nWords=5\n") << config << words << QStringLiteral("5");
        // QString() compares equal to any empty string, so this row tells an empty value from
        // Absent but not a null string from an empty one.
        QTest::newRow("empty value is the empty text, not the default")
            << QByteArray("[Config]\nWords=\n") << config << words << QString();
        QTest::newRow("missing key gives the default")
            << QByteArray("[Config]\nColor=#000000\n") << config << words << Absent;
        QTest::newRow("missing section gives the default")
            << QByteArray("[Other]\nWords=5\n") << config << words << Absent;
        QTest::newRow("key of another section is not read")
            << QByteArray("[Other]\nWords=5\n[Config]\nColor=1\n") << config << words << Absent;
        QTest::newRow("key before any section is not read")
            << QByteArray("Words=5\n[Config]\n") << config << words << Absent;
        QTest::newRow("the first of two key lines wins")
            << QByteArray("[Config]\nWords=1\nWords=2\n") << config << words << QStringLiteral("1");
        // Sections of the same name are not merged: Words=2 stands in the second [Config], yet the
        // lookup ends with the first and gives the default.
        QTest::newRow("the first of two sections wins")
            << QByteArray("[Config]\nColor=1\n[Config]\nWords=2\n") << config << words << Absent;
        QTest::newRow("CR LF line ends") << QByteArray("[Config]\r\nWords=5\r\nColor=1\r\n")
                                         << config << words << QStringLiteral("5");
        QTest::newRow("missing final line end")
            << QByteArray("[Config]\nWords=5") << config << words << QStringLiteral("5");
        QTest::newRow("CR-only line ends are line ends")
            << QByteArray("[Config]\rColor=1\rWords=5\rPage=2\r") << config << words
            << QStringLiteral("5");
        // Words=9 belongs to [Other]. Only if each CR ends a line does [Config] open a section of
        // its own that has no Words.
        QTest::newRow("CR-only file: a key of another section is not read")
            << QByteArray("[Other]\rWords=9\r[Config]\rColor=1\r") << config << words << Absent;
        // CR LF, CR and LF each end one line here, and the last line has no end at all. The wanted
        // key stands between a CR and an LF.
        QTest::newRow("mixed line ends each end a line")
            << QByteArray("[Config]\r\nColor=1\rWords=5\nPage=2") << config << words
            << QStringLiteral("5");
        // The trailing CR must be taken as a line end and not as part of the value, which would
        // then be 5 plus a CR.
        QTest::newRow("lone CR at the end")
            << QByteArray("[Config]\nWords=5\r") << config << words << QStringLiteral("5");
        // The line [broken has no closing bracket, so it must not open a section; if it did,
        // Words=5 would no longer belong to [Config]. Likewise ;Words=1 must not count as the
        // first Words line, or the result would be 1.
        QTest::newRow("garbage lines are passed over")
            << QByteArray("junk\n[Config]\n%%%\n;Words=1\n=9\n[broken\nWords=5\n") << config
            << words << QStringLiteral("5");
        QTest::newRow("a line without an equals sign is no key")
            << QByteArray("[Config]\nWords\n") << config << words << Absent;
        QTest::newRow("the value keeps equals signs after the first")
            << QByteArray("[Config]\nWords=a=b\n") << config << words << QStringLiteral("a=b");
        // The quotes protect the blanks inside them: trimming stops at the quotes, and then one
        // pair is taken off, which leaves blank, 5, blank.
        QTest::newRow("enclosing double quotes are taken off")
            << QByteArray("[Config]\nWords=\" 5 \"\n") << config << words << QStringLiteral(" 5 ");
        // Quotes are removed only as a pair at both ends, so a value with just an opening quote
        // keeps it.
        QTest::newRow("a lone double quote stays")
            << QByteArray("[Config]\nWords=\"5\n") << config << words << QStringLiteral("\"5");
        QTest::newRow("UTF-8 value") << QByteArray("[Config]\nFile=/\xE4\xB9\xA6/a.txt\n") << config
                                     << QStringLiteral("File") << QStringLiteral("/书/a.txt");
        // Left in front of the first line, the three mark bytes would keep it from starting with a
        // bracket, and the section would be missed.
        QTest::newRow("byte order mark before the first section")
            << QByteArray("\xEF\xBB\xBF[Config]\nWords=5\n") << config << words
            << QStringLiteral("5");
        // Only a line that starts with a bracket can be a section line, so this one is split at
        // its equals sign like any other key.
        QTest::newRow("a bracket inside a key") << QByteArray("[Config]\na]b=1\n") << config
                                                << QStringLiteral("a]b") << QStringLiteral("1");
        // The name runs from the first bracket to the last one on the line, so [a]b] names the
        // section a]b and not a.
        QTest::newRow("a section name ends at its last bracket")
            << QByteArray("[a]b]\nK=1\n") << QStringLiteral("a]b") << QStringLiteral("K")
            << QStringLiteral("1");
        QTest::newRow("an empty file") << QByteArray() << config << words << Absent;
    }
    // Parses the row's bytes with a new ConfigFile, so nothing from an earlier read or write can
    // supply the answer.
    void reading()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QVERIFY(writeBytes(m_path, content));
        QCOMPARE(ConfigFile(m_path).ReadValue(section, key, Absent), value);
    }

    // A row holds the file before the write, the key and value written to [Config], and the exact
    // bytes expected afterwards. Comparing the whole file also catches changes to lines that the
    // write should not touch.
    void writing_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("an empty file gets the section")
            << QByteArray() << QStringLiteral("Words") << QStringLiteral("5")
            << QByteArray("[Config]\nWords=5\n");
        // [A] has a Words line of its own, placed first, so a search that ignored sections would
        // change the wrong line.
        QTest::newRow("replaced in place, every other line kept")
            << QByteArray("[A]\nWords=1\n[Config]\nWords=1\nColor=#000000\n[B]\ny=2\n")
            << QStringLiteral("Words") << QStringLiteral("7")
            << QByteArray("[A]\nWords=1\n[Config]\nWords=7\nColor=#000000\n[B]\ny=2\n");
        // The new line goes after the last line of the section that is not blank, so the empty
        // line still separates the two sections.
        QTest::newRow("added at the end of its section, before blank lines")
            << QByteArray("[Config]\nWords=1\n\n[B]\ny=2\n") << QStringLiteral("Color")
            << QStringLiteral("#FFFFFF")
            << QByteArray("[Config]\nWords=1\nColor=#FFFFFF\n\n[B]\ny=2\n");
        QTest::newRow("added under a bare section line")
            << QByteArray("[Config]\n[B]\n") << QStringLiteral("Words") << QStringLiteral("5")
            << QByteArray("[Config]\nWords=5\n[B]\n");
        QTest::newRow("section added at the end")
            << QByteArray("[A]\nx=1\n") << QStringLiteral("Words") << QStringLiteral("5")
            << QByteArray("[A]\nx=1\n[Config]\nWords=5\n");
        // The missing line end has to be supplied before the section line, otherwise the two would
        // join into x=1[Config].
        QTest::newRow("section added after a last line without line end")
            << QByteArray("[A]\nx=1") << QStringLiteral("Words") << QStringLiteral("5")
            << QByteArray("[A]\nx=1\n[Config]\nWords=5\n");
        QTest::newRow("key added after a last line without line end")
            << QByteArray("[Config]\nA=1") << QStringLiteral("B") << QStringLiteral("2")
            << QByteArray("[Config]\nA=1\nB=2\n");
        // A replacement changes the text of the line and leaves its line end as it was, even when
        // there is none. Adding a key, as in the row above, does supply the missing end.
        QTest::newRow("a replaced last line keeps lacking its line end")
            << QByteArray("[Config]\nA=1\nB=2") << QStringLiteral("B") << QStringLiteral("3")
            << QByteArray("[Config]\nA=1\nB=3");
        QTest::newRow("CR LF file gets CR LF lines")
            << QByteArray("[A]\r\nx=1\r\n[Config]\r\nA=1\r\n") << QStringLiteral("B")
            << QStringLiteral("2") << QByteArray("[A]\r\nx=1\r\n[Config]\r\nA=1\r\nB=2\r\n");
        QTest::newRow("CR LF kept on a replaced line")
            << QByteArray("[Config]\r\nA=1\r\n") << QStringLiteral("A") << QStringLiteral("22")
            << QByteArray("[Config]\r\nA=22\r\n");
        // The line end style comes from the file: its one CR LF decides the end given to the open
        // last line and to both new lines.
        QTest::newRow("CR LF file gets a CR LF section")
            << QByteArray("[A]\r\nx=1") << QStringLiteral("B") << QStringLiteral("2")
            << QByteArray("[A]\r\nx=1\r\n[Config]\r\nB=2\r\n");
        QTest::newRow("CR-only file gets CR-only lines")
            << QByteArray("[A]\rx=1\r[Config]\rA=1\r") << QStringLiteral("B") << QStringLiteral("2")
            << QByteArray("[A]\rx=1\r[Config]\rA=1\rB=2\r");
        QTest::newRow("CR kept on a replaced line")
            << QByteArray("[Config]\rA=1\rB=2\r") << QStringLiteral("A") << QStringLiteral("22")
            << QByteArray("[Config]\rA=22\rB=2\r");
        // The single CR after [A] is enough to make the file a CR-only one, so no LF may appear in
        // the added lines.
        QTest::newRow("CR-only file gets a CR-only section")
            << QByteArray("[A]\rx=1") << QStringLiteral("B") << QStringLiteral("2")
            << QByteArray("[A]\rx=1\r[Config]\rB=2\r");
        QTest::newRow("a key after a last line ending in a lone CR")
            << QByteArray("[Config]\rA=1\r") << QStringLiteral("B") << QStringLiteral("2")
            << QByteArray("[Config]\rA=1\rB=2\r");
        // Lines that mean nothing to the parser are copied as they are, down to the blanks around
        // %%.
        QTest::newRow("garbage lines stay byte for byte")
            << QByteArray("junk\n[Config]\n %% \nA=1\n;c\n[broken\n") << QStringLiteral("A")
            << QStringLiteral("2") << QByteArray("junk\n[Config]\n %% \nA=2\n;c\n[broken\n");
        QTest::newRow("a key after garbage goes after the garbage")
            << QByteArray("[Config]\nA=1\n;c\n") << QStringLiteral("B") << QStringLiteral("2")
            << QByteArray("[Config]\nA=1\n;c\nB=2\n");
        // Reading takes the first of two equal keys, so changing the second would store a value
        // that no read returns.
        QTest::newRow("the first of two key lines is replaced")
            << QByteArray("[Config]\nA=1\nA=2\n") << QStringLiteral("A") << QStringLiteral("3")
            << QByteArray("[Config]\nA=3\nA=2\n");
        // The second section already has B=2, but reads stop at the first section. The write
        // therefore adds B=9 there instead of changing a line that is never read.
        QTest::newRow("the first of two sections takes a new key")
            << QByteArray("[Config]\nA=1\n[config]\nB=2\n") << QStringLiteral("B")
            << QStringLiteral("9") << QByteArray("[Config]\nA=1\nB=9\n[config]\nB=2\n");
        // The key takes the caller's spelling and the blanks around key and value go, while the
        // section line keeps its own spelling.
        QTest::newRow("a hand-written key line is rewritten whole")
            << QByteArray("[config]\n  words = 1  \n") << QStringLiteral("Words")
            << QStringLiteral("2") << QByteArray("[config]\nWords=2\n");
        // The line stays so that a later read gives the empty text. Without the line the read
        // would fall back to the default.
        QTest::newRow("an empty value keeps the key line")
            << QByteArray("[Config]\nA=1\n") << QStringLiteral("A") << QString()
            << QByteArray("[Config]\nA=\n");
        // Reading trims bare values, so 14px with a blank on each side can only survive inside
        // quotes.
        QTest::newRow("blanks at the value's ends are kept in quotes")
            << QByteArray("[Config]\n") << QStringLiteral("A") << QStringLiteral(" 14px ")
            << QByteArray("[Config]\nA=\" 14px \"\n");
        // Reading takes off one pair of quotes. A value that already has a pair gets a second one,
        // and the read then gives back the value with its own pair.
        QTest::newRow("a value in quotes is quoted again")
            << QByteArray("[Config]\n") << QStringLiteral("A") << QStringLiteral("\"x\"")
            << QByteArray("[Config]\nA=\"\"x\"\"\n");
        QTest::newRow("inner blanks and semicolons need no quotes")
            << QByteArray("[Config]\n") << QStringLiteral("Width") << QStringLiteral("a b;")
            << QByteArray("[Config]\nWidth=a b;\n");
        QTest::newRow("the byte order mark stays")
            << QByteArray("\xEF\xBB\xBF[Config]\nA=1\n") << QStringLiteral("A")
            << QStringLiteral("2") << QByteArray("\xEF\xBB\xBF[Config]\nA=2\n");
        QTest::newRow("UTF-8 value")
            << QByteArray("[Config]\n") << QStringLiteral("File") << QStringLiteral("/书.txt")
            << QByteArray("[Config]\nFile=/\xE4\xB9\xA6.txt\n");
    }
    // The temporary ConfigFile is destroyed at the end of the statement that writes, so the bytes
    // are compared after it is gone.
    void writing()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        QVERIFY(writeBytes(m_path, before));
        ConfigFile(m_path).WriteValue(Section, key, value);
        QCOMPARE(readBytes(m_path), after);
    }

    // Constructing a ConfigFile leaves the disk alone; the first write creates the file together
    // with its section.
    void writeCreatesTheFile()
    {
        {
            ConfigFile config(m_path);
            QVERIFY(!QFile::exists(m_path));
            config.WriteValue(Section, QStringLiteral("Words"), QStringLiteral("5"));
            QCOMPARE(config.ReadValue(Section, QStringLiteral("Words"), Absent),
                     QStringLiteral("5"));
        }
        QCOMPARE(readBytes(m_path), QByteArray("[Config]\nWords=5\n"));
        // Hidden names are listed too, so any lock or temporary file left beside Config.ini fails
        // the comparison.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Config.ini")});
    }

    // Values that trimming, quote removal or splitting at the equals sign could damage on the way
    // back.
    void writtenValuesReadBackUnchanged_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("empty") << QString();
        QTest::newRow("plain") << QStringLiteral("500px");
        QTest::newRow("leading blank") << QStringLiteral(" 14px");
        QTest::newRow("trailing tab") << QStringLiteral("14px\t");
        QTest::newRow("only blanks") << QStringLiteral("   ");
        QTest::newRow("enclosed in quotes") << QStringLiteral("\"a\"");
        // A single quote is both the first and the last character, yet it is no pair and must not
        // be stripped to nothing.
        QTest::newRow("a single quote character") << QStringLiteral("\"");
        QTest::newRow("equals signs") << QStringLiteral("a=b=c");
        QTest::newRow("brackets") << QStringLiteral("[Config]");
        QTest::newRow("Chinese path") << QStringLiteral("/home/读者/小说 第一部.txt");
        // U+3000 is white space to Unicode-aware trimming, so it needs the same protection as an
        // ASCII blank.
        QTest::newRow("ideographic spaces at the ends") << QStringLiteral("\u3000书\u3000");
    }
    // The second key is written after the value under test, so that a value spilling over its line
    // end or being lost in the next edit would show. The value is then read through the object
    // that wrote it and through a new one, which has only the file to go by.
    void writtenValuesReadBackUnchanged()
    {
        QFETCH(QString, value);
        ConfigFile writer(m_path);
        writer.WriteValue(Section, QStringLiteral("Value"), value);
        writer.WriteValue(Section, QStringLiteral("After"), QStringLiteral("x"));
        QCOMPARE(writer.ReadValue(Section, QStringLiteral("Value"), Absent), value);
        QCOMPARE(ConfigFile(m_path).ReadValue(Section, QStringLiteral("Value"), Absent), value);
        QCOMPARE(ConfigFile(m_path).ReadValue(Section, QStringLiteral("After"), Absent),
                 QStringLiteral("x"));
    }

    // Each row would produce a file that reads back as something other than what was asked for, so
    // the write has to throw instead.
    void writesThatCannotReadBackAreRefused_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // Stored as it is, this value would end its line early and open a section named Evil.
        QTest::newRow("line feed in the value")
            << Section << QStringLiteral("A") << QStringLiteral("1\n[Evil]");
        QTest::newRow("carriage return in the value")
            << Section << QStringLiteral("A") << QStringLiteral("1\r2");
        // The line would be A=B=1, which reads back as key A with the value B=1.
        QTest::newRow("equals sign in the key")
            << Section << QStringLiteral("A=B") << QStringLiteral("1");
        QTest::newRow("key opening with a bracket")
            << Section << QStringLiteral("[A") << QStringLiteral("1");
        // Reading trims the key, so the stored line would answer to A and not to the name that was
        // written.
        QTest::newRow("blank at the key's end")
            << Section << QStringLiteral("A ") << QStringLiteral("1");
        QTest::newRow("empty key") << Section << QString() << QStringLiteral("1");
        QTest::newRow("line feed in the section")
            << QStringLiteral("Con\nfig") << QStringLiteral("A") << QStringLiteral("1");
        QTest::newRow("empty section") << QString() << QStringLiteral("A") << QStringLiteral("1");
        // A surrogate without its partner has no UTF-8 form, so it could not come back from the
        // file unchanged.
        QTest::newRow("lone surrogate in the value")
            << Section << QStringLiteral("A") << (QString(QChar(0xD800)) + u'a');
        QTest::newRow("lone surrogate in the key")
            << Section << (u'A' + QString(QChar(0xDC00))) << QStringLiteral("1");
    }
    // The error names the path, and the file must keep its bytes: a refused write may not leave
    // half an edit behind.
    void writesThatCannotReadBackAreRefused()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QByteArray before("[Config]\nA=0\n");
        QVERIFY(writeBytes(m_path, before));
        ConfigFile config(m_path);
        QCOMPARE(errorText([&] { config.WriteValue(section, key, value); }),
                 QStringLiteral("Unable to write to ") + m_path);
        QCOMPARE(readBytes(m_path), before);
    }

    // Reading returns at most 2047 bytes of UTF-8 and never part of a character. The value column
    // holds the bytes in the file and the read column holds what is left of them.
    void longValuesAreCut_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("read");
        // Two bytes short of the limit, so a character of three or four bytes placed after it
        // crosses the cut.
        const QByteArray a2045(2045, 'a');
        QTest::newRow("2047 bytes stay whole") << QByteArray(2047, 'a') << QByteArray(2047, 'a');
        QTest::newRow("2048 bytes lose the last") << QByteArray(2048, 'a') << QByteArray(2047, 'a');
        QTest::newRow("far longer values keep 2047 bytes")
            << QByteArray(100000, 'b') << QByteArray(2047, 'b');
        // 2044 + 3 = 2047, so the character just fits and only zz is lost.
        QTest::newRow("three-byte character ending at byte 2047 stays")
            << a2045.left(2044) + "\xE4\xB9\xA6" + "zz" << a2045.left(2044) + "\xE4\xB9\xA6";
        // 2045 + 3 = 2048, one byte too many. Two bytes of the character would fit, but it goes as
        // a whole and 2045 bytes remain.
        QTest::newRow("three-byte character across the cut is dropped whole")
            << a2045 + "\xE4\xB9\xA6" << a2045;
        QTest::newRow("cut after the first byte of a character")
            << QByteArray(2046, 'a') + "\xE4\xB9\xA6" << QByteArray(2046, 'a');
        // 2045 + 4 = 2049. Half of the character lies before the cut, and again 2045 bytes remain.
        QTest::newRow("four-byte character across the cut is dropped whole")
            << a2045 + "\xF0\x9F\x98\x80" << a2045;
        QTest::newRow("two-byte character across the cut is dropped whole")
            << QByteArray(2046, 'a') + "\xC3\xA4" << QByteArray(2046, 'a');
        // The line holds 2049 bytes after the equals sign. The quotes come off before the limit is
        // applied, so all 2047 letters remain.
        QTest::newRow("quotes do not count")
            << "\"" + QByteArray(2047, 'q') + "\"" << QByteArray(2047, 'q');
    }
    void longValuesAreCut()
    {
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, read);
        QVERIFY(writeBytes(m_path, "[Config]\nLong=" + value + "\nNext=1\n"));
        const QString text = ConfigFile(m_path).ReadValue(Section, QStringLiteral("Long"), Absent);
        QCOMPARE(text.toUtf8(), read);
        // Decoding a character cut in half would leave U+FFFD in the text.
        QVERIFY(!text.contains(QChar::ReplacementCharacter));
    }

    // The limit applies to reading only: 5000 letters go to disk in full, although ReadValue()
    // would return just 2047 of them.
    void aLongValueIsStoredWhole()
    {
        const QString value(5000, QLatin1Char('v'));
        ConfigFile(m_path).WriteValue(Section, QStringLiteral("Long"), value);
        QCOMPARE(readBytes(m_path), "[Config]\nLong=" + value.toLatin1() + '\n');
    }

    // Each obstacle makes the file both unreadable and impossible to create. Reading must quietly
    // give the default, while writing must throw.
    void obstaclesReadAsDefaultsAndRefuseWrites_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("a directory stands at the file's path") << QStringLiteral("directory");
        QTest::newRow("a file stands where the directory must be") << QStringLiteral("file");
        QTest::newRow("the directory does not exist") << QStringLiteral("missing");
    }
    void obstaclesReadAsDefaultsAndRefuseWrites()
    {
        QFETCH(QString, obstacle);
        QString path = m_path;
        if (obstacle == QLatin1String("directory")) {
            QVERIFY(QDir().mkpath(m_path));
            QVERIFY(writeBytes(m_path + QStringLiteral("/inside"), "[Config]\nWords=5\n"));
        } else if (obstacle == QLatin1String("file")) {
            // The blocker has a valid Words line, so a read that somehow fell back to it would
            // return 5 and not the default.
            QVERIFY(writeBytes(m_dir->filePath(QStringLiteral("blocker")), "[Config]\nWords=5\n"));
            path = m_dir->filePath(QStringLiteral("blocker/Config.ini"));
        } else {
            path = m_dir->filePath(QStringLiteral("gone/Config.ini"));
        }
        // Compared again after the failed write, once the ConfigFile is gone. The write may
        // neither create the missing directory nor leave a lock or temporary file in this one.
        const QStringList before = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden);
        {
            ConfigFile config(path);
            QCOMPARE(config.ReadValue(Section, QStringLiteral("Words"), Absent), Absent);
            QCOMPARE(errorText([&] {
                         config.WriteValue(Section, QStringLiteral("Words"), QStringLiteral("7"));
                     }),
                     QStringLiteral("Unable to write to ") + path);
        }
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden), before);
        QVERIFY(!configFileExists(path));
    }

    // File names are commonly limited to 255 bytes. A name of 250 has room for .lock at exactly
    // 255, but not for a temporary suffix of a dot and six characters, which makes 257. The write
    // thus fails when it tries to create the replacement.
    void aFailedReplacementLeavesTheFileAsItWas()
    {
        // The temporary file beside a name this long cannot be created.
        const QString path = m_dir->filePath(QString(250, QLatin1Char('n')));
        const QByteArray before("[Config]\nWords=5\n");
        QVERIFY(writeBytes(path, before));
        {
            ConfigFile config(path);
            QCOMPARE(config.ReadValue(Section, QStringLiteral("Words"), Absent),
                     QStringLiteral("5"));
            QCOMPARE(errorText([&] {
                         config.WriteValue(Section, QStringLiteral("Words"), QStringLiteral("7"));
                     }),
                     QStringLiteral("Unable to write to ") + path);
            // The object must not hold on to the edit it failed to store: it still answers with
            // the value on disk.
            QCOMPARE(config.ReadValue(Section, QStringLiteral("Words"), Absent),
                     QStringLiteral("5"));
        }
        QCOMPARE(readBytes(path), before);
        // The count of one shows that the failed write also took its lock file away.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void aWriteReplacesTheFileInsteadOfRewritingIt()
    {
        QVERIFY(writeBytes(m_path, "[Config]\nWords=5\n"));
        // Opened before the write but not read until after it. Renaming a new file over the path
        // leaves this handle on the old one, whereas rewriting in place would show through it.
        QFile earlier(m_path);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        ConfigFile(m_path).WriteValue(Section, QStringLiteral("Words"), QStringLiteral("6"));
        // A reader that opened the file before the write still sees the whole old file.
        QCOMPARE(earlier.readAll(), QByteArray("[Config]\nWords=5\n"));
        QCOMPARE(readBytes(m_path), QByteArray("[Config]\nWords=6\n"));
    }

    // Several keys of several sections land in one replace: the file is renamed over once.
    void severalWritesMakeOneReplace()
    {
        QVERIFY(writeBytes(m_path, "[Config]\nFile=a\nPage=1\n[Other]\nx=1\n"));
        // Besides giving a view of the old content, the open handle keeps the old inode in use.
        // Its number cannot be given to the new file, so the comparison of inodes below is sound.
        QFile earlier(m_path);
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        const auto inode = [this] { return inodeOf(m_path); };
        const auto before = inode();
        ConfigFile config(m_path);
        // Two keys are replaced in place, and the third opens a section that does not exist yet
        // and so goes to the end of the file.
        config.writeValues(
            {{Section, QStringLiteral("File"), QStringLiteral("b")},
             {Section, QStringLiteral("Page"), QStringLiteral("2")},
             {QStringLiteral("Recent"), QStringLiteral("File1"), QStringLiteral("b")}});
        QCOMPARE(readBytes(m_path),
                 QByteArray("[Config]\nFile=b\nPage=2\n[Other]\nx=1\n[Recent]\nFile1=b\n"));
        QVERIFY(inode() != before);
        QCOMPARE(earlier.readAll(), QByteArray("[Config]\nFile=a\nPage=1\n[Other]\nx=1\n"));
        // One write that cannot be stored stops the others.
        QVERIFY_THROWS_EXCEPTION(
            AppError,
            config.writeValues({{Section, QStringLiteral("Page"), QStringLiteral("3")},
                                {Section, QStringLiteral("File"), QStringLiteral("a\nb")}}));
        // Page=3 could be stored by itself and comes before the bad value, yet it must not have
        // been applied: the list is stored as a whole or not at all.
        QCOMPARE(config.ReadValue(Section, QStringLiteral("Page"), Absent), QStringLiteral("2"));
    }

    // The edit sees what the file holds at the moment of the write, not an earlier read.
    void anUpdateBuildsOnTheFileAsItIsNow()
    {
        // Created before the file is written, so content taken at construction would be empty, and
        // the count below would come out as 1 and not 42.
        ConfigFile config(m_path);
        QVERIFY(writeBytes(m_path, "[Config]\nCount=41\n"));
        // The callback gets the current content and returns the writes to make. An absent Count
        // would give the empty default, which toInt() turns into 0.
        config.update([](const ConfigFile::Snapshot &now) {
            const int count =
                now.value(QStringLiteral("Config"), QStringLiteral("Count"), {}).toInt();
            return QList<ConfigWrite>{
                {QStringLiteral("Config"), QStringLiteral("Count"), QString::number(count + 1)}};
        });
        QCOMPARE(readBytes(m_path), QByteArray("[Config]\nCount=42\n"));
        const auto inode = inodeOf(m_path);
        // An empty list means that there is nothing to store, so the file is not replaced and its
        // inode stays the same.
        config.update([](const ConfigFile::Snapshot &) { return QList<ConfigWrite>(); });
        QCOMPARE(inodeOf(m_path), inode);
    }

    // About 5.6 million bytes of other sections come before [Config], each with a Words line of
    // its own. The lookup must reach the right section, and both edits must leave everything
    // around them unchanged.
    void aLargeFileIsReadAndEditedInPlace()
    {
        QByteArray others;
        for (int i = 0; i < 100000; ++i)
            others += "[Section" + QByteArray::number(i) + "]\nWords=" + QByteArray::number(i) +
                      "\nPadding=" + QByteArray(20, 'p') + '\n';
        const QByteArray tail("Words=5\nColor=#000000\n[After]\nWords=9\n");
        QVERIFY(writeBytes(m_path, others + "[Config]\n" + tail));
        ConfigFile config(m_path);
        QCOMPARE(config.ReadValue(Section, QStringLiteral("Words"), Absent), QStringLiteral("5"));
        config.WriteValue(Section, QStringLiteral("Color"), QStringLiteral("#FFFFFF"));
        // The second write through the same object must build on the first. Page goes to the end
        // of [Config], before [After], and the new Color has to be still there.
        config.WriteValue(Section, QStringLiteral("Page"), QStringLiteral("12"));
        QCOMPARE(readBytes(m_path),
                 others + "[Config]\nWords=5\nColor=#FFFFFF\nPage=12\n[After]\nWords=9\n");
    }

    // 程序 in GBK bytes, no UTF-8: the file, its lock and its replacement all land in there.
    void aGbkNamedProgramFolderHoldsTheFile()
    {
        // The temporary directory's path is encoded for the file system and the folder name is
        // added as raw bytes, since no QString conversion to UTF-8 would give them.
        const QByteArray folder = QFile::encodeName(m_dir->path()) + "/\xb3\xcc\xd0\xf2";
        QVERIFY(makeRawDirectory(folder));
        // The same folder in characters, as the program would name it. Everything below goes
        // through this text and must still reach the entry with the GBK bytes.
        const QString appDir = m_dir->path() + QStringLiteral("/程序/");
        {
            ConfigFile config(configFilePath(appDir));
            QVERIFY(!configFileExists(config.path()));
            QCOMPARE(errorText([&] { writeFirstRunContent(config); }), NothingThrown);
            QVERIFY(configFileExists(config.path()));
            QCOMPARE(errorText([&] {
                         config.WriteValue(Section, QStringLiteral("Words"), QStringLiteral("5"));
                     }),
                     NothingThrown);
            QCOMPARE(config.ReadValue(Section, QStringLiteral("Words"), Absent),
                     QStringLiteral("5"));
            // Takes the lock by hand under the config file's name plus .lock, to check that
            // locking finds the folder too.
            ConfigLock held(config.path() + QStringLiteral(".lock"));
            QCOMPARE(held.lock(0), ConfigLock::Outcome::Held);
            // The check uses the raw bytes, so a lock file put in a second folder with a UTF-8
            // name would not satisfy it.
            QCOMPARE(::access((folder + "/Config.ini.lock").constData(), F_OK), 0);
            // A second lock object on the same path must fail for as long as the first one holds
            // it.
            QCOMPARE(ConfigLock(config.path() + QStringLiteral(".lock")).lock(0),
                     ConfigLock::Outcome::Failed);
        }
        // Runs after the block, when the config object and the held lock are gone. Words has the
        // new value and still stands before Color, so the write replaced the line from the
        // first-run content in place.
        QVERIFY(readRawFile(folder + "/Config.ini").startsWith("[Config]\nWords=5\nColor="));
        // Neither the lock nor a temporary file is left beside it.
        const QList<DirectoryEntry> entries = directoryEntries(appDir);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().name, QStringLiteral("Config.ini"));
    }

    // Names and defaults are written out here and matched to ConfigKeys::All by position, so a
    // renamed, moved or changed key fails its row. An entry must stand at the same index in both
    // lists and in the key table.
    void readDefaults_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("readDefault");
        const QStringList names{QStringLiteral("Words"),
                                QStringLiteral("Color"),
                                QStringLiteral("Background-Color"),
                                QStringLiteral("Background-Image"),
                                QStringLiteral("Line-Height"),
                                QStringLiteral("Font-Size"),
                                QStringLiteral("ScrollTime"),
                                QStringLiteral("Width"),
                                QStringLiteral("FileList"),
                                QStringLiteral("Path"),
                                QStringLiteral("File"),
                                QStringLiteral("Page")};
        const QStringList defaults{QStringLiteral("6000"),
                                   QStringLiteral("#000000"),
                                   QStringLiteral("#e5eaef"),
                                   QString(),
                                   QStringLiteral("200%"),
                                   QStringLiteral("14px"),
                                   QStringLiteral("30"),
                                   QStringLiteral("600px"),
                                   QStringLiteral("True"),
                                   QString(),
                                   QString(),
                                   QString()};
        for (int i = 0; i < names.size(); ++i)
            QTest::addRow("%s read without its line", qPrintable(names[i]))
                << i << names[i] << defaults[i];
    }
    // Reads a key that has no line, then sets it and reads it again, which shows that the stored
    // value takes precedence over the default.
    void readDefaults()
    {
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(QString, readDefault);
        const ConfigKey &key = ConfigKeys::All[size_t(index)];
        QCOMPARE(QString(key.name), name);
        // The file and its section exist and only the key is missing, so the default cannot come
        // from an unreadable file.
        QVERIFY(writeBytes(m_path, "[Config]\nOther=1\n"));
        ConfigFile config(m_path);
        QCOMPARE(readKey(config, key), readDefault);
        writeKey(config, key, QStringLiteral("set"));
        QCOMPARE(readKey(config, key), QStringLiteral("set"));
    }

    // Only a file counts, and an empty one is enough. A directory at the same path gives false,
    // and it has to be removed again before a file can be created there.
    void configFileExistence()
    {
        QVERIFY(!configFileExists(m_path));
        QVERIFY(QDir().mkpath(m_path));
        QVERIFY(!configFileExists(m_path));
        QVERIFY(QDir().rmdir(m_path));
        QVERIFY(writeBytes(m_path, QByteArray()));
        QVERIFY(configFileExists(m_path));
    }

private:
    // Held by pointer because a QTemporaryDir cannot be assigned, while init() needs a new one for
    // every row.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

// Supplies main() with a QCoreApplication and no GUI, so the tests run without a display.
QTEST_GUILESS_MAIN(TestConfigFile)
#include "tst_configfile.moc"
