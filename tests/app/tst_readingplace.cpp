/*
 * Starts the reading window on a generated book and checks, through key presses, clicks and script
 * run in the view, which line stands at the top and what ends up in Config.ini. A test writes its
 * config first, because a start reads it, then starts the window and waits for the top line before
 * acting. Expected places come from the same bookText() the book file is made from, so a stored
 * offset can be looked up in it directly. The window and its view may answer late, hence the
 * waiting checks after an input.
 */
#include "app/finding.h"
#include "readerfixture.h"
#include "settings/bookrecords.h"
#include "support/modaldialogs.h"
#include "support/testmain.h"
#include "widgets/maskedfilelist.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>

// The place inside a page, reading on across page ends and landing on chapters, with the real
// reading view.

using namespace Qt::StringLiterals;

namespace {

// Goes into the configs as the page size and into pageText() as the same cut, so the two have to
// agree. Page 2 begins at offset 3000.
constexpr qint32 Words = 3000;

// Numbered lines of about thirty characters, a chapter heading every forty lines: three pages
// of many screens each.
QString bookText()
{
    // Built once and shared by later calls, so offsets taken in different tests agree.
    static const QString text = [] {
        static const QStringList numbers = {u"一"_s, u"二"_s, u"三"_s, u"四"_s, u"五"_s,
                                            u"六"_s, u"七"_s, u"八"_s, u"九"_s, u"十"_s};
        QString book;
        for (int line = 0; line < 280; ++line) {
            if (line % 40 == 20)
                book += u"第"_s + numbers[line / 40] + u"章 风起"_s + u"\r\n"_s;
            book += u"第%1行，"_s.arg(line, 3, 10, QLatin1Char('0')) +
                    QString(24, QChar(0x4E00 + line)) + u"\r\n"_s;
        }
        return book;
    }();
    return text;
}

} // namespace

class TestReadingPlace final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test and every data row, so each gets its own fixture and a freshly
    // written book; cleanup() drops the fixture again before the next is made.
    void init()
    {
        m_reader = std::make_unique<ReaderFixture>();
        QVERIFY(m_reader->writeFile(u"books/novel.txt"_s, bookText().toUtf8()));
        m_book = m_reader->path(u"books/novel.txt"_s);
    }
    void cleanup() { m_reader.reset(); }

    // No config is written between the two starts, so the page and place of the second one must
    // come from what the first run stored.
    void aPlaceInsideAPageSurvivesARestart()
    {
        QVERIFY(
            m_reader->writeConfig({u"Words=%1"_s.arg(Words), u"File="_s + m_book, u"Page=2"_s}));
        m_reader->start();
        const QString first = waitForTopLine(QString());
        QVERIFY(!first.isEmpty());
        evalJs(view(), u"window.scrollTo(0, 1500)"_s);
        const QString before = waitForTopLine(first, false);
        // Whole lines begin with 第, so the fragment that stood on top before the scroll would fail
        // here.
        QVERIFY2(before.startsWith(u"第"_s), qPrintable(before));
        // The place is an offset into the whole book, so it must lie above 3000 to be past the
        // start of page 2. storedPlace() gives -1 while the record has no offset, which keeps the
        // wait going.
        QTRY_VERIFY_WITH_TIMEOUT(storedPlace() > Words, 10000);
        QCOMPARE(bookText().mid(storedPlace(), before.size()), before);

        m_reader->start();
        QCOMPARE(m_reader->window().session().state().CurrentPage, 2);
        QCOMPARE(waitForTopLine(before), before);
    }

    void readingOnAcrossThePagesEnds()
    {
        QVERIFY(
            m_reader->writeConfig({u"Words=%1"_s.arg(Words), u"File="_s + m_book, u"Page=1"_s}));
        Form1 &window = m_reader->start();
        QVERIFY(waitForTopLine().startsWith(u"第000行"_s));
        // Keys are sent to the window and land in the focused widget, so the view needs the focus
        // first.
        m_reader->focusOn(u"wb"_s);

        // A screen step keeps a line of the screen before.
        const int height = evalJs(view(), u"window.innerHeight"_s).toInt();
        QTest::keyClick(window.windowHandle(), Qt::Key_Space);
        QTRY_VERIFY(scrollTop() > height / 2);
        QVERIFY(scrollTop() < height);
        QCOMPARE(window.session().state().CurrentPage, 1);

        // The view is put at its end first, since a step from further up scrolls within the page,
        // as the Space above did.
        evalJs(view(), u"window.scrollTo(0, document.documentElement.scrollHeight)"_s);
        QTRY_VERIFY(atEnd());
        QTest::keyClick(window.windowHandle(), Qt::Key_PageDown);
        QTRY_COMPARE(window.session().state().CurrentPage, 2);
        // CurrentPage is the window's own state and does not prove that the view shows the page
        // yet, so the text is awaited before the scroll position is read.
        m_reader->waitForPage(pageText(2));
        QCOMPARE(scrollTop(), 0);

        // Going back lands at the end of page 1, where reading left off, and not at its top.
        QTest::keyClick(window.windowHandle(), Qt::Key_PageUp);
        QTRY_COMPARE(window.session().state().CurrentPage, 1);
        m_reader->waitForPage(pageText(1));
        QTRY_VERIFY(atEnd());
        // A page shorter than the screen would count as being at its end even at offset 0; this
        // rules that out.
        QVERIFY(scrollTop() > 0);

        QTest::keyClick(window.windowHandle(), Qt::Key_Space, Qt::ShiftModifier);
        QTRY_VERIFY(!atEnd());
        QCOMPARE(window.session().state().CurrentPage, 1);
    }

    // The slow scroll a double-click starts runs on into the next pages; a click ends it.
    void autoScrollGoesOnIntoTheNextPage()
    {
        // Pages of 600 characters hold fewer than 19 lines, so that two page ends can pass within
        // the minute the wait allows.
        QVERIFY(m_reader->writeConfig({u"Words=600"_s, u"ScrollTime=1"_s, u"Line-Height=100%"_s,
                                       u"File="_s + m_book, u"Page=1"_s}));
        Form1 &window = m_reader->start();
        QVERIFY(waitForTopLine().startsWith(u"第000行"_s));
        // The mouse events go to the top window, so the point is mapped from the view into window
        // coordinates.
        const QPoint inPage = view()->mapTo(&window, QPoint(view()->width() / 2, 100));
        QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, inPage);
        QTRY_VERIFY_WITH_TIMEOUT(window.session().state().CurrentPage >= 3, 60000);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, inPage);
        const qint32 stopped = window.session().state().CurrentPage;
        QTest::qWait(1500);
        // A page turn already under way when the click lands may still finish, so one more page is
        // tolerated. After that the number must hold still.
        QVERIFY(window.session().state().CurrentPage <= stopped + 1);
        const qint32 settled = window.session().state().CurrentPage;
        QTest::qWait(1500);
        QCOMPARE(window.session().state().CurrentPage, settled);
    }

    void aChapterShowsItsHeadingAsTheFirstLine_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("chosen from the list") << u"list"_s;
        QTest::newRow("Ctrl+PageDown") << u"key"_s;
    }

    void aChapterShowsItsHeadingAsTheFirstLine()
    {
        QFETCH(QString, how);
        QVERIFY(
            m_reader->writeConfig({u"Words=%1"_s.arg(Words), u"File="_s + m_book, u"Page=1"_s}));
        Form1 &window = m_reader->start();
        QVERIFY(waitForTopLine().startsWith(u"第000行"_s));
        // 第四章 stands far down page 2.
        if (how == u"list") {
            // The watcher has to be in place before showChapters() puts up the dialog.
            const auto watch = ModalDialogs::whenShown<QDialog>(
                [] { return QApplication::activeModalWidget(); },
                [](QDialog *dialog) {
                    auto *list = dialog->findChild<QAbstractItemView *>();
                    QVERIFY(list);
                    // Rows count from zero, so row 3 is the fourth heading.
                    list->setCurrentIndex(list->model()->index(3, 0));
                    QTest::keyClick(list, Qt::Key_Return);
                });
            feature<Finding>(window).showChapters();
        } else {
            // The headings lie at offsets 640, 1928, 3216 and 4504, so the third press crosses
            // onto page 2 and the fourth ends on 第四章. Waiting for a new top line keeps the next
            // press from starting at the old place.
            for (int step = 0; step < 4; ++step) {
                const QString top = m_reader->topLine();
                QTest::keyClick(window.windowHandle(), Qt::Key_PageDown, Qt::ControlModifier);
                QTRY_VERIFY(m_reader->topLine() != top);
            }
        }
        QCOMPARE(waitForTopLine(u"第四章 风起"_s), u"第四章 风起"_s);
        QCOMPARE(window.session().state().CurrentPage, 2);

        m_reader->focusOn(u"wb"_s);
        QTest::keyClick(window.windowHandle(), Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(waitForTopLine(u"第三章 风起"_s), u"第三章 风起"_s);

        // The page's hint names the chapter being read and how much lies before it.
        auto *label = window.findChild<QLabel *>(u"lPage"_s);
        // A help event sent straight to the label asks for its tooltip without a hovering mouse.
        QHelpEvent hint(QEvent::ToolTip, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(label, &hint);
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY2(QToolTip::text().startsWith(u"第三章 风起 · 已读 "_s),
                 qPrintable(QToolTip::text()));
        QVERIFY(QToolTip::text().endsWith(u"%"_s));
        // The tooltip belongs to the whole application, so it is hidden lest the next data row
        // find it still visible.
        QToolTip::hideText();
    }

    void aBookNamedAtStartResumesWhereItWasLeft()
    {
        const qint64 place = bookText().indexOf(u"第130行"_s);
        QVERIFY(m_reader->writeConfig({u"Words=%1"_s.arg(Words), u"[Recent]"_s,
                                       u"File1="_s + m_book, u"Page1=2"_s, u"[Places]"_s,
                                       u"File1="_s + m_book, u"Offset1=%1"_s.arg(place)}));
        Form1 &window = m_reader->start(m_book);
        QCOMPARE(window.session().state().CurrentPage, 2);
        QVERIFY(waitForTopLine(u"第130行"_s).startsWith(u"第130行"_s));
    }

    void theSidebarOpensAtPageOneAndOffersThePlace()
    {
        const qint64 place = bookText().indexOf(u"第130行"_s);
        QVERIFY(m_reader->writeConfig({u"Words=%1"_s.arg(Words), u"[Recent]"_s,
                                       u"File1="_s + m_book, u"Page1=2"_s, u"[Places]"_s,
                                       u"File1="_s + m_book, u"Offset1=%1"_s.arg(place)}));
        Form1 &window = m_reader->start();
        auto *files = window.findChild<MaskedFileList *>(u"FileListBox1"_s);
        files->setDirectory(m_reader->path(u"books"_s));
        files->setCurrentRow(0);
        window.FileListBox1DblClick();
        QCOMPARE(window.session().state().CurrentPage, 1);
        QVERIFY(waitForTopLine().startsWith(u"第000行"_s));
        auto *notice = window.findChild<QWidget *>(u"ResumeNotice"_s);
        QVERIFY(notice->isVisible());
        QVERIFY(notice->findChild<QLabel *>()->text() == u"上次读到第 2 页"_s);
        // Two page numbers are kept apart: the general one follows the view to 1, while the book's
        // record stays at 2. The test wrote that record under [Recent] and reads it back from
        // [Books].
        QCOMPARE(m_reader->config(ConfigKeys::Page), u"1"_s);
        QCOMPARE(recentPage(), 2);

        m_reader->focusOn(u"wb"_s);
        QTest::keyClick(window.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(window.session().state().CurrentPage, 2);
        QVERIFY(waitForTopLine(u"第130行"_s).startsWith(u"第130行"_s));
        QVERIFY(!notice->isVisible());
        QCOMPARE(recentPage(), 2);
    }

    // Left at page one after the sidebar opened it, the book still leads back to where it was
    // read to at the next start, and its record keeps that page meanwhile.
    void theOfferOutlivesARestart()
    {
        const qint64 place = bookText().indexOf(u"第230行"_s);
        const qint32 page = qint32(place / Words) + 1;
        QVERIFY(page > 1);
        QVERIFY(m_reader->writeConfig({u"Words=%1"_s.arg(Words), u"[Books]"_s, u"File1="_s + m_book,
                                       u"Page1=%1"_s.arg(page), u"Offset1=%1"_s.arg(place)}));
        {
            // The block keeps references into the first window from being used after the second
            // start.
            Form1 &window = m_reader->start();
            auto *files = window.findChild<MaskedFileList *>(u"FileListBox1"_s);
            files->setDirectory(m_reader->path(u"books"_s));
            files->setCurrentRow(0);
            window.FileListBox1DblClick();
            QCOMPARE(window.session().state().CurrentPage, 1);
            QVERIFY(waitForTopLine().startsWith(u"第000行"_s));
        }
        Form1 &window = m_reader->start();
        QCOMPARE(window.session().state().CurrentPage, 1);
        QVERIFY(waitForTopLine().startsWith(u"第000行"_s));
        auto *notice = window.findChild<QWidget *>(u"ResumeNotice"_s);
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->findChild<QLabel *>()->text(), u"上次读到第 %1 页"_s.arg(page));
        // The place watch looks several times while the page stands at its top.
        QTest::qWait(1500);
        QCOMPARE(recentPage(), page);
        QCOMPARE(storedPlace(), place);

        m_reader->focusOn(u"wb"_s);
        QTest::keyClick(window.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(window.session().state().CurrentPage, page);
        QVERIFY(waitForTopLine(u"第230行"_s).startsWith(u"第230行"_s));
        QVERIFY(!notice->isVisible());
    }

    void aBookMovedOnFromPageOneForgetsTheOffer()
    {
        QVERIFY(m_reader->writeConfig(
            {u"Words=%1"_s.arg(Words), u"[Recent]"_s, u"File1="_s + m_book, u"Page1=3"_s}));
        Form1 &window = m_reader->start();
        auto *files = window.findChild<MaskedFileList *>(u"FileListBox1"_s);
        files->setDirectory(m_reader->path(u"books"_s));
        files->setCurrentRow(0);
        window.FileListBox1DblClick();
        QCOMPARE(recentPage(), 3);
        // Turning the page by hand means reading goes on from here: the record moves from 3 to 2
        // and the notice goes.
        window.bNextClick();
        QCOMPARE(recentPage(), 2);
        QVERIFY(!window.findChild<QWidget *>(u"ResumeNotice"_s)->isVisible());
    }

private:
    // Asks the fixture on each call instead of keeping a pointer, so it also fits after a second
    // start().
    QWidget *view() const { return m_reader->window().wb()->viewWindow(); }

    // Pages count from 1: page 2 is the 3000 characters from offset 3000. Does not fit the
    // 600-character pages of the scroll test.
    QString pageText(qint32 page) const { return bookText().mid((page - 1) * Words, Words); }

    int scrollTop() const { return evalJs(view(), u"Math.round(window.pageYOffset)"_s).toInt(); }

    bool atEnd() const
    {
        // The one pixel of slack absorbs fractional scroll offsets, which could leave the sum just
        // below the full height.
        return evalJs(view(), u"window.pageYOffset + window.innerHeight >= "
                              "document.documentElement.scrollHeight - 1"_s)
            .toBool();
    }

    // The default prefix matches numbered lines and headings alike, as both begin with 第.
    QString waitForTopLine(const QString &prefix = u"第"_s, bool same = true) const
    {
        return m_reader->waitForTopLine(prefix, same);
    }

    // Opens the config afresh, so it sees what the running window has written by now.
    qint64 storedPlace() const
    {
        return bookRecord(ConfigFile(m_reader->path(u"Config.ini"_s)).snapshot(), m_book)
            .offset.value_or(-1);
    }

    // Looks at the first record, which is the right one while a test deals with a single book. A
    // missing entry reads as 0, which is no page.
    qint32 recentPage() const
    {
        return ConfigFile(m_reader->path(u"Config.ini"_s))
            .ReadValue(u"Books"_s, u"Page1"_s, {})
            .toInt();
    }

    std::unique_ptr<ReaderFixture> m_reader;
    QString m_book;
};

KAVRIN_TEST_MAIN(TestReadingPlace)
#include "tst_readingplace.moc"
