#include "app/readaloud.h"
#include "readerfixture.h"
#include "support/testmain.h"

#include <QAction>
#include <QMenu>
#include <QProcess>
#include <QTextToSpeech>

// Reading aloud with the real speech engine, its sound going to a silent sink.

using namespace Qt::StringLiterals;

namespace {

// Four characters a sentence and a page: every sentence is read on its own page.
constexpr int Words = 4;

QString sentences(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QString(1, QChar(0x4E00 + i)) + u"风起。"_s;
    return text;
}

} // namespace

class TestReadAloud final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (QTextToSpeech::availableEngines().isEmpty())
            QSKIP("no speech engine is installed");
        // No sound card: a sound server with its null sink takes what is said.
        QProcess::execute(u"pulseaudio"_s, {u"--start"_s, u"--exit-idle-time=-1"_s});
    }
    void init() { m_reader = std::make_unique<ReaderFixture>(); }
    void cleanup() { m_reader.reset(); }

    // From the top of the first page on through the next to the end of the book, where it ends.
    void readsOnIntoTheNextPageToTheEnd()
    {
        Form1 &window = startOn(sentences(2));
        const qint32 last = window.session().state().PageCount;
        QVERIFY(last >= 2);
        entry()->trigger();
        QTRY_VERIFY(feature<ReadAloud>(window).readsAloud());
        QTRY_COMPARE_WITH_TIMEOUT(speechState(), QTextToSpeech::Speaking, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(window.session().state().CurrentPage, 2, 30000);
        m_reader->waitForPage(sentences(2).sliced(Words));
        QTRY_VERIFY_WITH_TIMEOUT(!feature<ReadAloud>(window).readsAloud(), 30000);
        QTRY_COMPARE(speechState(), QTextToSpeech::Ready);
        QCOMPARE(window.session().state().CurrentPage, last);
    }

    // Sentences in a page taller than the view: the one being said comes to the top.
    void keepsTheSentenceBeingSaidAtTheTop()
    {
        QString page;
        for (int line = 0; line < 60; ++line)
            page += u"第%1行。\r\n"_s.arg(line, 2, 10, QLatin1Char('0'));
        QVERIFY(m_reader->writeFile(u"book.txt"_s, page.toUtf8()));
        QVERIFY(m_reader->writeConfig({u"Words=6000"_s, u"Line-Height=300%"_s,
                                       u"File="_s + m_reader->path(u"book.txt"_s), u"Page=1"_s}));
        Form1 &window = m_reader->start();
        m_reader->waitForPage(ReaderFixture::shownForm(page));
        window.wb()->scrollToTextOffset(ReaderFixture::shownForm(page).indexOf(u"第40行"_s));
        QTRY_COMPARE(topOffset(), ReaderFixture::shownForm(page).indexOf(u"第40行"_s));
        QTest::keyClick(window.windowHandle(), Qt::Key_F8);
        QTRY_COMPARE_WITH_TIMEOUT(speechState(), QTextToSpeech::Speaking, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(topOffset(), ReaderFixture::shownForm(page).indexOf(u"第41行"_s),
                                  30000);
        QTest::keyClick(window.windowHandle(), Qt::Key_F8);
        QTRY_VERIFY(!feature<ReadAloud>(window).readsAloud());
        QTRY_COMPARE(speechState(), QTextToSpeech::Ready);
    }

    // A page turned to while a sentence is said is read on from its top, not from where the
    // reading stood on the page before.
    void goesOnFromTheTopOfAPageTurnedTo()
    {
        QString book;
        for (const QString &page : {u"第%1行。\r\n"_s, u"次%1行。\r\n"_s}) {
            for (int line = 0; line < 60; ++line)
                book += page.arg(line, 2, 10, QLatin1Char('0'));
        }
        QVERIFY(m_reader->writeFile(u"book.txt"_s, book.toUtf8()));
        QVERIFY(m_reader->writeConfig({u"Words=%1"_s.arg(book.size() / 2), u"Line-Height=300%"_s,
                                       u"File="_s + m_reader->path(u"book.txt"_s), u"Page=1"_s}));
        Form1 &window = m_reader->start();
        QApplication::setActiveWindow(&window);
        const QString first = ReaderFixture::shownForm(book.first(book.size() / 2));
        const QString second = ReaderFixture::shownForm(book.sliced(book.size() / 2));
        m_reader->waitForPage(first);
        window.wb()->scrollToTextOffset(first.indexOf(u"第40行"_s));
        QTRY_COMPARE(topOffset(), first.indexOf(u"第40行"_s));
        QTest::keyClick(window.windowHandle(), Qt::Key_F8);
        QTRY_COMPARE_WITH_TIMEOUT(speechState(), QTextToSpeech::Speaking, 20000);
        QTest::keyClick(window.windowHandle(), Qt::Key_Right);
        m_reader->waitForPage(second);
        QVERIFY(feature<ReadAloud>(window).readsAloud());
        // Each line is a sentence said at the top: the first the view moves to is near the top.
        qint64 top = 0;
        QVERIFY(QTest::qWaitFor([&] { return (top = topOffset()) > 0; }, 30000));
        QVERIFY2(top < second.indexOf(u"次05行"_s), qPrintable(QString::number(top)));
        QTest::keyClick(window.windowHandle(), Qt::Key_F8);
        QTRY_VERIFY(!feature<ReadAloud>(window).readsAloud());
        QTRY_COMPARE(speechState(), QTextToSpeech::Ready);
    }

    // Esc and a click in the page stop it where it is.
    void stops_data()
    {
        QTest::addColumn<bool>("byClick");
        QTest::newRow("Esc") << false;
        QTest::newRow("a click in the page") << true;
    }
    void stops()
    {
        QFETCH(bool, byClick);
        Form1 &window = startOn(sentences(40));
        QTest::keyClick(window.windowHandle(), Qt::Key_F8);
        QTRY_COMPARE_WITH_TIMEOUT(window.session().state().CurrentPage, 2, 30000);
        if (byClick) {
            BrowserView *view = window.wb();
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                              view->mapTo(&window, QPoint(view->width() / 2, 20)));
        } else {
            QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        }
        QTRY_VERIFY(!feature<ReadAloud>(window).readsAloud());
        QTRY_COMPARE(speechState(), QTextToSpeech::Ready);
        const qint32 stopped = window.session().state().CurrentPage;
        // Longer than a sentence takes: a reading that went on would have turned the page.
        QTest::qWait(3000);
        QCOMPARE(window.session().state().CurrentPage, stopped);
        QCOMPARE(speechState(), QTextToSpeech::Ready);
    }

private:
    Form1 &startOn(const QString &book)
    {
        [&] {
            QVERIFY(m_reader->writeFile(u"book.txt"_s, book.toUtf8()));
            QVERIFY(
                m_reader->writeConfig({u"Words=%1"_s.arg(Words),
                                       u"File="_s + m_reader->path(u"book.txt"_s), u"Page=1"_s}));
        }();
        Form1 &window = m_reader->start();
        QApplication::setActiveWindow(&window);
        m_reader->waitForPage(ReaderFixture::shownForm(book.first(Words)));
        m_reader->focusOn(u"wb"_s);
        return window;
    }
    QAction *entry() const
    {
        return m_reader->window().popupMenu()->findChild<QAction *>(u"ReadAloud"_s);
    }
    QTextToSpeech::State speechState() const
    {
        const auto *speech = m_reader->window().findChild<QTextToSpeech *>();
        return speech ? speech->state() : QTextToSpeech::Error;
    }
    qint64 topOffset() const
    {
        qint64 offset = -2;
        m_reader->window().wb()->readTopTextOffset([&offset](qint64 top) { offset = top; });
        return QTest::qWaitFor([&offset] { return offset != -2; }) ? offset : -2;
    }

    std::unique_ptr<ReaderFixture> m_reader;
};

KAVRIN_TEST_MAIN(TestReadAloud)
#include "tst_readaloud.moc"
