/*
 * Records reading places and positions through a ConfigFile on a temporary Config.ini, then checks
 * what reads back from its snapshot. The place tests cover the order, the limit, offsets that do
 * not read, and a repeated place that must cause no write. The last test covers recordPosition,
 * which sets the current page and the recent list together. Each test begins with no file, so
 * whatever it reads it has first written itself.
 */
#include "settings/configfile.h"
#include "settings/readingplaces.h"
#include "settings/recentbooks.h"
#include "support/filebytes.h"
#include "support/watchedsyncs.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Flattens the places to texts such as "/a:12", in the order readReadingPlaces gives them, so a
// comparison checks order and offsets at once.
QStringList placesIn(const ConfigFile &config)
{
    QStringList places;
    for (const ReadingPlace &place : readReadingPlaces(config.snapshot()))
        places << place.file + u':' + QString::number(place.offset);
    return places;
}

} // namespace

class TestReadingPlaces final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // emplace destroys the previous test's directory before making the next, so no Config.ini
        // carries over.
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(u"Config.ini"_s);
    }

    void placesAreKeptMostRecentFirst_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one book") << QStringList{u"/a:12"_s} << QStringList{u"/a:12"_s};
        QTest::newRow("a later place replaces the earlier one")
            << QStringList{u"/a:12"_s, u"/a:9000"_s} << QStringList{u"/a:9000"_s};
        QTest::newRow("the book read last comes first")
            << QStringList{u"/a:1"_s, u"/b:2"_s, u"/a:3"_s} << QStringList{u"/a:3"_s, u"/b:2"_s};
        // 5000000000 is above 4294967295; cut to 32 bits it would read back as 705032704.
        QTest::newRow("offsets beyond 32 bits")
            << QStringList{u"/big:5000000000"_s} << QStringList{u"/big:5000000000"_s};
    }

    void placesAreKeptMostRecentFirst()
    {
        QFETCH(QStringList, steps);
        ConfigFile config(m_path);
        for (const QString &step : std::as_const(steps)) {
            // The last colon parts the name from the offset, so a name may itself hold colons:
            // "/a:9000" gives "/a" and 9000.
            const qsizetype colon = step.lastIndexOf(u':');
            recordPlace(config, step.left(colon), step.mid(colon + 1).toLongLong());
        }
        QTEST(placesIn(config), "expected");
        // The book of the last step must be found with that step's offset: after /a:1, /b:2, /a:3
        // the place of /a is 3.
        QCOMPARE(placeOf(config.snapshot(), steps.last().left(steps.last().lastIndexOf(u':'))),
                 std::optional<qint64>(
                     steps.last().mid(steps.last().lastIndexOf(u':') + 1).toLongLong()));
        QCOMPARE(placeOf(config.snapshot(), u"/never"_s), std::nullopt);
    }

    void theOldestPlaceGoesPastTheLimit()
    {
        ConfigFile config(m_path);
        // The loop includes MaxPlaces, so it records one place more than the limit. /book0 is the
        // oldest and drops out, which leaves /book1 last.
        for (qsizetype book = 0; book <= MaxPlaces; ++book)
            recordPlace(config, u"/book%1"_s.arg(book), book);
        const QList<ReadingPlace> places = readReadingPlaces(config.snapshot());
        QCOMPARE(places.size(), MaxPlaces);
        QCOMPARE(places.front(), (ReadingPlace{u"/book%1"_s.arg(MaxPlaces), MaxPlaces}));
        QCOMPARE(places.back(), (ReadingPlace{u"/book1"_s, 1}));
        // The bytes are checked too, since a reader that stops at the limit would hide an entry
        // left behind in the file.
        QVERIFY(!readBytes(m_path).contains("File101"));
    }

    void theSameHeadWritesNothing()
    {
        ConfigFile config(m_path);
        recordPlace(config, u"/a"_s, 40);
        // Watching begins after the first place is recorded, so that write's replace is not
        // counted.
        const WatchedSyncs syncs;
        recordPlace(config, u"/a"_s, 40);
        flushPendingSyncs();
        QCOMPARE(syncs.replaces(), QList<int>());
        QCOMPARE(syncs.synced(), QList<QByteArray>());
        // A changed offset must give one replace and one sync, which also shows that the empty
        // lists above did not come from a watcher that sees nothing.
        recordPlace(config, u"/a"_s, 41);
        flushPendingSyncs();
        QCOMPARE(syncs.replaces().size(), 1);
        QCOMPARE(syncs.synced().size(), 1);
    }

    void aHandEditedOffsetIsPassedOver_data()
    {
        QTest::addColumn<QByteArray>("content");
        // In each row the first entry is the bad one, so a reader that stopped there instead of
        // going on would miss /b.
        QTest::newRow("letters") << QByteArray(
            "[Places]\nFile1=/a\nOffset1=abc\nFile2=/b\nOffset2=7\n");
        QTest::newRow("negative") << QByteArray(
            "[Places]\nFile1=/a\nOffset1=-5\nFile2=/b\nOffset2=7\n");
        QTest::newRow("missing") << QByteArray("[Places]\nFile1=/a\nFile2=/b\nOffset2=7\n");
    }

    void aHandEditedOffsetIsPassedOver()
    {
        QFETCH(QByteArray, content);
        QVERIFY(writeBytes(m_path, content));
        const ConfigFile config(m_path);
        QCOMPARE(placesIn(config), QStringList{u"/b:7"_s});
    }

    void aBookOpenedAtItsStartKeepsItsRecentPage()
    {
        ConfigFile config(m_path);
        recordPosition(config, u"/a"_s, 12, true);
        // The page shown is now 1, but the 12 passed last is what the recent list must keep.
        // Config's Page and the list's page therefore differ afterwards.
        recordPosition(config, u"/a"_s, 1, true, 12);
        const QList<RecentBook> books = readRecentBooks(config.snapshot());
        QCOMPARE(books, (QList<RecentBook>{{u"/a"_s, 12}}));
        QCOMPARE(config.ReadValue(u"Config"_s, u"Page"_s, {}), u"1"_s);
    }

private:
    std::optional<QTemporaryDir> m_dir;
    QString m_path;
};

QTEST_GUILESS_MAIN(TestReadingPlaces)
#include "tst_readingplaces.moc"
