#include "session/readingsession.h"
#include "settings/bookrecords.h"
#include "settings/configfile.h"
#include "settings/configkeys.h"
#include "support/errortext.h"
#include "support/filebytes.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// The reading session alone, over real books and a real Config.ini: what it records and what it
// asks the window to show, with the window's two calls written down.

using namespace Qt::StringLiterals;

namespace {

constexpr qint32 Words = 100;

// Ten pages of numbered lines: "L000\r\n" is six characters.
QByteArray bookBytes()
{
    QByteArray text;
    for (int line = 0; line < 167; ++line)
        text += "L" + QByteArray::number(line).rightJustified(3, '0') + "\r\n";
    return text;
}

} // namespace

class TestReadingSession final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        m_book = m_dir->filePath(u"book.txt"_s);
        QVERIFY(writeBytes(m_book, bookBytes()));
        m_shown.clear();
        m_scrolls.clear();
        m_session.emplace(m_dir->filePath(u"Config.ini"_s), m_dir->filePath(u"About.txt"_s),
                          ReadingSession::Display{[this](qint32 page) { m_shown << page; },
                                                  [this](qint64 at) { m_scrolls << at; }});
        m_session->setWordsPerPage(Words);
    }

    // Opened from the sidebar, a book read before shows page 1 and offers its place; its record
    // keeps the page until the reader moves on, and then follows the reader.
    void aBookOpenedAtItsStartOffersItsPlaceUntilTheReaderMovesOn()
    {
        record(7, 650);
        int offers = 0;
        connect(&*m_session, &ReadingSession::offerChanged, this, [&] { ++offers; });
        m_session->openAtStart(m_book);
        QCOMPARE(m_shown, QList<qint32>{1});
        QCOMPARE(m_session->state().CurrentPage, 1);
        QVERIFY(m_session->offer());
        QCOMPARE(m_session->offer()->page, 7);
        QCOMPARE(m_session->offer()->offset, std::optional<qint64>(650));
        QVERIFY(offers > 0);
        QCOMPARE(stored().page, std::optional<qint32>(7));
        QCOMPARE(config(ConfigKeys::Page), u"1"_s);
        // Nothing the view reports at page 1 replaces the place on offer.
        m_session->viewTopAt(30);
        m_session->viewTopAt(30);
        QCOMPARE(stored().offset, std::optional<qint64>(650));

        m_session->next();
        QVERIFY(!m_session->offer());
        QCOMPARE(stored().page, std::optional<qint32>(2));
    }

    // A start whose last page is 1 while the record holds a later one is the offer left
    // standing at the last exit: it stands again, and going back reaches the line.
    void theOfferStandsAgainAtTheNextStart()
    {
        record(7, 650);
        m_session->reopen(m_book, 1);
        QCOMPARE(m_session->state().CurrentPage, 1);
        QVERIFY(m_session->offer());
        m_session->returnToPlace();
        QCOMPARE(m_session->state().CurrentPage, 7);
        QCOMPARE(m_shown, (QList<qint32>{1, 7}));
        // 650 is 50 characters into page 7; its CR LFs show as one character each.
        QCOMPARE(m_scrolls, QList<qint64>{50 - 50 / 6});
        QCOMPARE(m_session->topOffset(), 650);
        QVERIFY(!m_session->offer());
    }

    // A later start at the recorded page goes to its line; a place outside the page is not
    // used.
    void reopeningAtThePageGoesToItsLine_data()
    {
        QTest::addColumn<qint32>("page");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QList<qint64>>("scrolls");
        QTest::newRow("the line inside the page") << 7 << qint64(650) << QList<qint64>{50 - 8};
        QTest::newRow("a place on another page") << 7 << qint64(120) << QList<qint64>{};
        QTest::newRow("the page's own top") << 7 << qint64(600) << QList<qint64>{};
    }
    void reopeningAtThePageGoesToItsLine()
    {
        QFETCH(qint32, page);
        QFETCH(qint64, offset);
        record(page, offset);
        m_session->reopen(m_book, page);
        QCOMPARE(m_session->state().CurrentPage, page);
        QVERIFY(!m_session->offer());
        QTEST(m_scrolls, "scrolls");
    }

    // The place is kept once the view's top stood still at two looks, in the book's record.
    void aPlaceIsKeptOnceTheViewStandsStill()
    {
        m_session->showAt(m_book, 3);
        m_session->viewTopAt(12);
        QCOMPARE(stored().offset, std::nullopt);
        m_session->viewTopAt(12);
        // Twelve shown characters are two lines of six, their CR LFs each one character more.
        QCOMPARE(stored().offset, std::optional<qint64>(200 + 14));
        QCOMPARE(m_session->topOffset(), 214);
        QCOMPARE(stored().page, std::optional<qint32>(3));
    }

    // The view reports the start of the visual line that holds a line scrolled to: while it
    // stands there the place is that line; once the reader scrolls, it follows the view.
    void aLineScrolledToStaysThePlaceWhileTheViewStands()
    {
        record(7, 650);
        m_session->reopen(m_book, 7);
        QCOMPARE(m_scrolls, QList<qint64>{42});
        for (int look = 0; look < 3; ++look) {
            m_session->viewTopAt(40);
            QCOMPARE(m_session->topOffset(), 650);
        }
        QCOMPARE(stored().offset, std::optional<qint64>(650));
        m_session->viewTopAt(60);
        m_session->viewTopAt(60);
        QCOMPARE(m_session->topOffset(), 600 + 72);
        QCOMPARE(stored().offset, std::optional<qint64>(672));
    }

    // A reading chosen is kept in the book's record and the page shown again at the same line.
    void aReadingChosenIsKeptAndShown()
    {
        m_session->showAt(m_book, 2);
        m_session->noteViewTop(30);
        m_session->chooseReading(&BookRecord::encoding, u"GB18030"_s);
        QCOMPARE(stored().encoding, u"GB18030"_s);
        QCOMPARE(m_shown, (QList<qint32>{2, 2}));
        QCOMPARE(m_scrolls, QList<qint64>{30});
        m_session->chooseReading(&BookRecord::encoding, {});
        QCOMPARE(stored().encoding, QString());
        QVERIFY(!readBytes(m_dir->filePath(u"Config.ini"_s)).contains("Encoding1="));
    }

    // A turn in a book that went away says so, and leaves the page and the place kept for it.
    void aFailedTurnKeepsThePageAndThePlace_data()
    {
        QTest::addColumn<QString>("replacement");
        QTest::newRow("moved away") << QString();
        QTest::newRow("a folder in its place") << u"folder"_s;
        QTest::newRow("a symbolic link loop") << u"loop"_s;
    }
    void aFailedTurnKeepsThePageAndThePlace()
    {
        QFETCH(QString, replacement);
        m_session->showAt(m_book, 4);
        m_session->viewTopAt(30);
        m_session->viewTopAt(30);
        const BookRecord before = stored();
        QVERIFY(before.offset);
        QVERIFY(QFile::remove(m_book));
        if (replacement == u"folder"_s)
            QVERIFY(QDir().mkpath(m_book));
        else if (replacement == u"loop"_s)
            QVERIFY(QFile::link(m_book, m_book));
        for (int turn = 0; turn < 5; ++turn)
            QVERIFY(!errorText([&] { m_session->next(); }).isEmpty());
        QVERIFY(!errorText([&] { m_session->previous(); }).isEmpty());
        QCOMPARE(m_session->state().CurrentPage, 4);
        QCOMPARE(config(ConfigKeys::Page), u"4"_s);
        QCOMPARE(stored(), before);
        QCOMPARE(m_shown, QList<qint32>{4});
    }

    // After a new page size the line at the top stays there, on the page that now holds it.
    void aNewPageSizeKeepsTheLineAtTheTop()
    {
        m_session->showAt(m_book, 7);
        m_session->noteViewTop(42);
        const qint64 line = m_session->topOffset();
        QCOMPARE(line, 650);
        m_session->setWordsPerPage(Words / 2);
        m_session->refresh();
        QCOMPARE(m_session->state().CurrentPage, 14);
        QCOMPARE(config(ConfigKeys::Page), u"14"_s);
        QCOMPARE(m_session->topOffset(), line);
        // The line begins that page: it is shown from its top.
        QCOMPARE(m_scrolls, QList<qint64>{});
        m_session->setWordsPerPage(Words * 3);
        m_session->refresh();
        QCOMPARE(m_session->state().CurrentPage, 3);
        QCOMPARE(m_session->topOffset(), line);
        QCOMPARE(m_scrolls, QList<qint64>{42});
    }

    // A page that begins with the LF of a CR LF the page boundary split shows from its top: the
    // top is no place to keep, and a place of its first character scrolls nowhere.
    void aPageBeginningWithASplitLineEndStandsAtItsTop()
    {
        m_session->setWordsPerPage(101);
        m_session->showAt(m_book, 2);
        QCOMPARE(m_session->pageText().front(), u'\n');
        m_session->viewTopAt(0);
        m_session->viewTopAt(0);
        QCOMPARE(stored().offset, std::nullopt);
        QCOMPARE(m_session->topOffset(), 101);

        record(2, 102);
        m_session->reopen(m_book, 2);
        QCOMPARE(m_scrolls, QList<qint64>{});
    }

private:
    void record(qint32 page, qint64 offset)
    {
        ConfigFile config(m_dir->filePath(u"Config.ini"_s));
        recordPosition(config, m_book, page, true);
        recordPlace(config, m_book, offset);
    }

    BookRecord stored() const
    {
        return bookRecord(ConfigFile(m_dir->filePath(u"Config.ini"_s)).snapshot(), m_book);
    }

    QString config(const ConfigKey &key) const
    {
        return ConfigFile(m_dir->filePath(u"Config.ini"_s)).ReadValue(ConfigSection, key.name, {});
    }

    std::optional<QTemporaryDir> m_dir;
    QString m_book;
    QList<qint32> m_shown;
    QList<qint64> m_scrolls;
    std::optional<ReadingSession> m_session;
};

QTEST_GUILESS_MAIN(TestReadingSession)
#include "tst_readingsession.moc"
