/*
 * Checks how the encoding and conversion chosen for each book are kept in a configuration file.
 * Readings go in through recordBookReading() and are read back from a snapshot, either as a list
 * or for one book. init() gives each data row an empty directory, so the lists start empty.
 */
#include "settings/bookreadings.h"
#include "settings/configfile.h"
#include "settings/readingplaces.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestBookReadings final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Creating the new directory first destroys the old one and the file in it.
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(u"Config.ini"_s);
    }

    // Each step is file:encoding:conversion.
    void readingsAreKeptPerBook_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one book") << QStringList{u"/a:Big5:"_s} << QStringList{u"/a:Big5:"_s};
        QTest::newRow("a later choice replaces the earlier one")
            << QStringList{u"/a:Big5:"_s, u"/a:Big5:s2t"_s} << QStringList{u"/a:Big5:s2t"_s};
        // The second choice for /a replaces its first and moves it ahead of /b, so it appears
        // once.
        QTest::newRow("the book chosen for last comes first")
            << QStringList{u"/a:GBK:"_s, u"/b::t2s"_s, u"/a:UTF-8:"_s}
            << QStringList{u"/a:UTF-8:"_s, u"/b::t2s"_s};
        // Two empty fields mean both defaults, and such a book needs no entry.
        QTest::newRow("back to both defaults leaves the list")
            << QStringList{u"/a:GBK:"_s, u"/b:Big5:"_s, u"/a::"_s} << QStringList{u"/b:Big5:"_s};
    }

    void readingsAreKeptPerBook()
    {
        QFETCH(QStringList, steps);
        ConfigFile config(m_path);
        for (const QString &step : std::as_const(steps)) {
            // Empty parts are kept by split(), so "/b::t2s" gives "/b", an empty encoding and
            // "t2s". A step needs both colons, or the third field would not exist.
            const QStringList fields = step.split(u':');
            recordBookReading(config, {fields[0], fields[1], fields[2]});
        }
        QStringList got;
        for (const BookReading &reading : readBookReadings(config.snapshot()))
            got << reading.file + u':' + reading.encoding + u':' + reading.conversion;
        QTEST(got, "expected");
        // The last step must read back as given even if it removed the book: after "/a::" the
        // lookup gives /a with both fields empty.
        const QStringList last = steps.last().split(u':');
        QCOMPARE(bookReading(config.snapshot(), last[0]), BookReading({last[0], last[1], last[2]}));
    }

    // The section is the readings' own: the reading places beside it stay.
    void aSectionOfItsOwn()
    {
        ConfigFile config(m_path);
        // The same book is used in both sections, so a write to the wrong one would show.
        recordPlace(config, u"/a"_s, 42);
        recordBookReading(config, {u"/a"_s, u"UTF-16LE"_s, {}});
        QCOMPARE(placeOf(config.snapshot(), u"/a"_s), std::optional<qint64>(42));
        QCOMPARE(config.ReadValue(u"Encodings"_s, u"Encoding1"_s, {}), u"UTF-16LE"_s);
        // A book without an entry gives its own name with empty fields, not an error.
        QCOMPARE(bookReading(config.snapshot(), u"/other"_s), BookReading({u"/other"_s, {}, {}}));
    }

private:
    std::optional<QTemporaryDir> m_dir;
    QString m_path;
};

QTEST_GUILESS_MAIN(TestBookReadings)
#include "tst_bookreadings.moc"
