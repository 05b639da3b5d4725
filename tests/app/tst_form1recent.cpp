/*
 * Checks how the reading position reaches Config.ini and comes back through the submenu of recent
 * books. The tests drive a Form1 made by the fixture, then compare its session state, the file on
 * disk and the submenu's captions, so a page number held in memory alone is not enough. File
 * writes and syncs go through the replaceable table fileCalls(), which lets a test make one fail,
 * and WatchedSyncs can hold a sync back. A sync may end after the call that caused it, so pending
 * ones are flushed before they are counted.
 */
#include "app/bookmenus.h"
#include "readerfixture.h"
#include "settings/bookrecords.h"
#include "settings/filereplace.h"
#include "support/errorboxes.h"
#include "support/testmain.h"
#include "support/watchedsyncs.h"
#include "widgets/directorylist.h"
#include "widgets/errorbox.h"
#include "widgets/maskedfilelist.h"

#include <QLabel>
#include <QMenu>
#include <QTextDocument>
#include <QThread>
#include <cerrno>
#include <thread>
#include <unistd.h>

namespace {

// Ten letters a page: page n of a book holds the letter of its name and n.
QByteArray bookText(char letter)
{
    // For 'a' the result is "aaaaaaaa1.aaaaaaaa2.aaaaaaaa3.", thirty bytes. The page length must
    // stay equal to Words=10 in the configuration, or a page would no longer begin and end where
    // the tests expect.
    QByteArray text;
    // The counter is the digit itself, so adding it appends '1' to '3' as a character and not as a
    // number.
    for (char page = '1'; page <= '3'; ++page)
        text += QByteArray(8, letter) + page + '.';
    return text;
}

} // namespace

class TestForm1Recent final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each test gets a fresh fixture and books. No File is written to the configuration, so the
    // window starts without a book of its own and the list of recent books is empty.
    void init()
    {
        m_reader = std::make_unique<ReaderFixture>();
        for (const char letter : {'a', 'b', 'c'}) {
            QVERIFY(m_reader->writeFile(QStringLiteral("books/%1.txt").arg(QLatin1Char(letter)),
                                        bookText(letter)));
        }
        QVERIFY(m_reader->writeConfig({QStringLiteral("Words=10")}));
    }
    void cleanup()
    {
        // The order matters: pending syncs end while the calls they go through are still in place,
        // then the real calls return, then the reader goes. Qt Test runs this after a failed check
        // as well, so a failing write or fdatasync put in by one test never reaches the next.
        flushPendingSyncs();
        fileCalls() = m_kernelCalls;
        m_reader.reset();
    }

    void aPageTurnIsOneReplaceWithOneSync_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("a turn forward") << QStringLiteral("next");
        QTest::newRow("a turn back") << QStringLiteral("previous");
        QTest::newRow("another book, so File changes too") << QStringLiteral("open");
    }
    void aPageTurnIsOneReplaceWithOneSync()
    {
        QFETCH(QString, step);
        Form1 &window = m_reader->start();
        // After ShowPage for page 1 the two turns end on page 2, as the check below demands. From
        // there a turn forward records 3, a turn back records 1, and opening the other book
        // records b at 1 with a kept at 2.
        window.ShowPage(book('a'), 1);
        window.bNextClick();
        window.bNextClick();
        QCOMPARE(window.session().state().CurrentPage, 2);
        // Created after the book is set up, so that the counts below belong to the one step under
        // test.
        const WatchedSyncs syncs;
        if (step == QLatin1String("next"))
            window.bNextClick();
        else if (step == QLatin1String("previous"))
            window.bPreviousClick();
        else
            window.ShowPage(book('b'), 1);
        flushPendingSyncs();
        QCOMPARE(syncs.replaces().size(), 1);
        // One entry, equal to the final Config.ini, shows that the sync covered the finished
        // content and not an earlier state of it.
        QCOMPARE(syncs.synced(),
                 QList<QByteArray>{m_reader->readFile(QStringLiteral("Config.ini"))});
        const QStringList expected =
            step == QLatin1String("open")
                ? QStringList{book('b') + QStringLiteral(":1"), book('a') + QStringLiteral(":2")}
                : QStringList{book('a') + (step == QLatin1String("next") ? QStringLiteral(":3")
                                                                         : QStringLiteral(":1"))};
        // File and Page must name the same place as the newest recent entry, since both are
        // written in the one replace.
        QCOMPARE(m_reader->config(ConfigKeys::File) + u':' + m_reader->config(ConfigKeys::Page),
                 expected.first());
        QCOMPARE(recent(), expected);
    }

    void theMenuListsTheBooksShownWithTheirPages()
    {
        Form1 &window = m_reader->start();
        show(window, book('a'), 2);
        show(window, book('b'), 1);
        // A file that does not exist must leave no entry: the list still has the two real books,
        // the newest first.
        window.ShowPage(m_reader->path(QStringLiteral("books/none.txt")), 1);
        QCOMPARE(entries(window), (QStringList{QStringLiteral("b.txt（第 1 页）"),
                                               QStringLiteral("a.txt（第 2 页）")}));
        QStringList hints;
        // Tooltips are rich text, so the path is compared as it is displayed and not as the raw
        // string, which may hold escapes.
        for (const QAction *action : feature<BookMenus>(window).recentMenu()->actions())
            hints << shownText(action->toolTip());
        QCOMPARE(hints, (QStringList{book('b'), book('a')}));
        QVERIFY(feature<BookMenus>(window).recentMenu()->toolTipsVisible());
        const QList<QAction *> menu = window.popupMenu()->actions();
        QCOMPARE(menu.last(), feature<BookMenus>(window).recentMenu()->menuAction());
        // The submenu is the last entry of the context menu and a separator stands just before it.
        // An entry added after it breaks these checks.
        QVERIFY(menu[menu.size() - 2]->isSeparator());
        QCOMPARE(menu.last()->text(), QStringLiteral("最近阅读"));
    }

    void anEmptyListLeavesTheEntryDisabled()
    {
        Form1 &window = m_reader->start();
        QCOMPARE(entries(window), QStringList());
        QVERIFY(!feature<BookMenus>(window).recentMenu()->menuAction()->isEnabled());
    }

    // A new window on the same folder, as at the next start, offers the same books.
    void aChosenBookOpensAtItsPageAfterARestart_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("in the same run") << false;
        QTest::newRow("after a restart") << true;
    }
    void aChosenBookOpensAtItsPageAfterARestart()
    {
        QFETCH(bool, restart);
        // A pointer and not a reference, because a restart yields another window and the variable
        // must then follow it.
        Form1 *window = &m_reader->start();
        show(*window, book('a'), 3);
        show(*window, book('b'), 2);
        if (restart)
            window = &m_reader->start();
        // The book shown last is current in both runs: b at page 2. Choosing a then moves it to
        // the front with its page 3, and b keeps its 2.
        QCOMPARE(m_reader->title(), book('b'));
        QCOMPARE(window->session().state().CurrentPage, 2);
        choose(*window, QStringLiteral("a.txt（第 3 页）"));
        QCOMPARE(m_reader->title(), book('a'));
        QCOMPARE(window->session().state().CurrentPage, 3);
        QCOMPARE(m_reader->waitForPage(QStringLiteral("aaaaaaaa3.")), QStringLiteral("aaaaaaaa3."));
        QCOMPARE(recent(),
                 (QStringList{book('a') + QStringLiteral(":3"), book('b') + QStringLiteral(":2")}));
    }

    void aVanishedBookIsDroppedWithAMessage()
    {
        Form1 &window = m_reader->start();
        show(window, book('a'), 3);
        show(window, book('b'), 2);
        QVERIFY(QFile::remove(book('a')));
        ErrorBoxWatcher boxes;
        // The entry is still offered although the file is gone; its absence is noticed when it is
        // chosen. The window must then stay on b at page 2, and the entry must leave both
        // Config.ini and the submenu.
        choose(window, QStringLiteral("a.txt（第 3 页）"));
        // A notice, not a failure: a warning icon, and no full stop joined to the path.
        QTRY_COMPARE(boxes.texts(),
                     QStringList{QStringLiteral("文件已不存在，已从最近阅读中移除：") + book('a')});
        QCOMPARE(boxes.icons(), QList<QMessageBox::Icon>{QMessageBox::Warning});
        QCOMPARE(m_reader->title(), book('b'));
        QCOMPARE(window.session().state().CurrentPage, 2);
        QCOMPARE(recent(), QStringList{book('b') + QStringLiteral(":2")});
        QCOMPARE(entries(window), QStringList{QStringLiteral("b.txt（第 2 页）")});
    }

    void aNameIsShownAsTextNotMarkup()
    {
        // The tags are left unclosed because a closing tag needs a slash, which would split the
        // name into folders.
        const QString name = QStringLiteral("books/<b>BOLD<font color=red size=7>RED.txt");
        QVERIFY(m_reader->writeFile(name, bookText('m')));
        const QString path = m_reader->path(name);
        Form1 &window = m_reader->start();
        show(window, path, 1);
        // Called for its effect: the submenu is filled when the context menu opens, and the entry
        // is taken from it afterwards.
        entries(window);
        const QAction *entry = feature<BookMenus>(window).recentMenu()->actions().value(0);
        QVERIFY(entry);
        QCOMPARE(shownText(entry->toolTip()), path);
        QVERIFY(QFile::remove(path));
        ErrorBoxWatcher boxes;
        // text() returns a copy, so the caption stays valid while choose() opens the menu again,
        // even if the actions are made anew.
        choose(window, entry->text());
        QTRY_COMPARE(boxes.texts(),
                     QStringList{QStringLiteral("文件已不存在，已从最近阅读中移除：") + path});
        QCOMPARE(boxes.formats(), QList<Qt::TextFormat>{Qt::PlainText});
    }

    void booksOfOneNameAreToldApartByTheirFolders()
    {
        QVERIFY(m_reader->writeFile(QStringLiteral("other/a.txt"), bookText('o')));
        Form1 &window = m_reader->start();
        show(window, book('a'), 2);
        show(window, m_reader->path(QStringLiteral("other/a.txt")), 1);
        show(window, book('b'), 3);
        // The folder is added just where a name occurs twice: both a.txt carry theirs, while b.txt
        // stays short.
        QCOMPARE(entries(window), (QStringList{QStringLiteral("b.txt（第 3 页）"),
                                               QStringLiteral("a.txt - other（第 1 页）"),
                                               QStringLiteral("a.txt - books（第 2 页）")}));
    }

    void theProgramsAboutTextIsNoRecentBook()
    {
        QVERIFY(m_reader->writeFile(QStringLiteral("About.txt"), bookText('z')));
        Form1 &window = m_reader->start();
        // With no File configured the reader starts on About.txt. It is the current file, yet it
        // must not enter the list, and it must not slip in when a real book follows.
        QCOMPARE(window.session().state().CurrentFile, m_reader->path(QStringLiteral("About.txt")));
        QCOMPARE(recent(), QStringList());
        show(window, book('a'), 2);
        QCOMPARE(recent(), QStringList{book('a') + QStringLiteral(":2")});
    }

    void aHandEditedPageBelowTheFirstShowsTheFirst()
    {
        // Replaces the configuration written by init() before the window starts, since the page is
        // read at the start. The caption counts four pages for the thirty letters at ten a page.
        QVERIFY(
            m_reader->writeConfig({QStringLiteral("Words=10"), QStringLiteral("File=") + book('a'),
                                   QStringLiteral("Page=-4")}));
        Form1 &window = m_reader->start();
        QCOMPARE(window.session().state().CurrentPage, 1);
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lPage"))->text(),
                 QStringLiteral("当前是第 1 页（共4页）"));
    }

    void aTurnWhoseWriteFailsKeepsThePageNumber()
    {
        Form1 &window = m_reader->start();
        show(window, book('a'), 1);
        ErrorBoxWatcher boxes;
        // Put in after the book has been shown, so that its own record is written and the turn
        // alone fails.
        fileCalls().write = [](int, const void *, size_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        };
        guarded([&] { window.bNextClick(); });
        QTRY_COMPARE(boxes.texts().size(), 1);
        QCOMPARE(window.session().state().CurrentPage, 1);
        // The same turn is tried again with the real call. It must reach page 2; a 3 would mean
        // that the failed turn had been counted.
        fileCalls().write = ::write;
        window.bNextClick();
        QCOMPARE(window.session().state().CurrentPage, 2);
        QCOMPARE(recent(), QStringList{book('a') + QStringLiteral(":2")});
    }

    // The turn writes its page and shows it while the sync of Config.ini is still held.
    void aTurnShowsItsPageBeforeItsSyncEnds()
    {
        Form1 &window = m_reader->start();
        show(window, book('a'), 1);
        WatchedSyncs syncs(WatchedSyncs::Hold::UntilReleased);
        window.bNextClick();
        // Checked before and after the page appears: an empty list both times proves that the sync
        // was still held while the text was already on screen.
        QCOMPARE(syncs.synced(), QList<QByteArray>());
        QCOMPARE(m_reader->config(ConfigKeys::Page), QStringLiteral("2"));
        QCOMPARE(m_reader->waitForPage(QStringLiteral("aaaaaaaa2.")), QStringLiteral("aaaaaaaa2."));
        QCOMPARE(syncs.synced(), QList<QByteArray>());
        // The hold is lifted before the flush, which waits for that very sync.
        syncs.release();
        flushPendingSyncs();
        QCOMPARE(syncs.synced(),
                 QList<QByteArray>{m_reader->readFile(QStringLiteral("Config.ini"))});
    }

    // The write landed, so the page is turned; the box tells that it may not be on disk.
    void aSyncThatFailsAfterTheTurnIsReported()
    {
        Form1 &window = m_reader->start();
        show(window, book('a'), 1);
        ErrorBoxWatcher boxes;
        // Unlike a failed write, this leaves the new content in Config.ini, so both the session
        // and the file must say page 2 while the box still appears. cleanup() puts the real call
        // back.
        fileCalls().fdatasync = [](int) {
            errno = EIO;
            return -1;
        };
        window.bNextClick();
        QCOMPARE(window.session().state().CurrentPage, 2);
        QCOMPARE(m_reader->config(ConfigKeys::Page), QStringLiteral("2"));
        QTRY_COMPARE(boxes.texts(),
                     QStringList{QStringLiteral("Unable to write to ") +
                                 m_reader->path(QStringLiteral("Config.ini")) + u'.'});
        QCOMPARE(boxes.titles(), QStringList{QStringLiteral("KavrinTXT小说阅读器")});
    }

    // The sync held is let go from another thread a moment after the other book is asked
    // for: a write of that book that did not wait for it would come within that moment.
    void anotherBookIsRecordedOnceTheLastSyncEnded()
    {
        Form1 &window = m_reader->start();
        show(window, book('a'), 1);
        WatchedSyncs syncs(WatchedSyncs::Hold::UntilReleased);
        window.bNextClick();
        // The release needs a thread of its own, because ShowPage is expected to keep this one
        // waiting until the sync has ended.
        std::thread releaser([&syncs] {
            QThread::msleep(100);
            syncs.release();
        });
        window.ShowPage(book('b'), 1);
        // Joined before the first check: a failing check returns from the test, and destroying a
        // std::thread that is still joinable ends the program. The thread also uses syncs by
        // reference.
        releaser.join();
        // The second replace must come after one finished sync. Without the wait both would have
        // come after none, giving 0 and 0.
        QCOMPARE(syncs.replaces(), (QList<int>{0, 1}));
        QCOMPARE(window.session().state().CurrentFile, book('b'));
    }

    void theSidebarStillOpensAtPageOne()
    {
        Form1 &window = m_reader->start();
        show(window, book('a'), 3);
        window.findChild<DirectoryList *>(QStringLiteral("DirectoryListBox1"))
            ->setDirectory(m_reader->path(QStringLiteral("books")));
        auto *files = window.findChild<MaskedFileList *>(QStringLiteral("FileListBox1"));
        const QList<QListWidgetItem *> rows =
            files->findItems(QStringLiteral("a.txt"), Qt::MatchExactly);
        // Guards the first() below, which must not be called on an empty list.
        QCOMPARE(rows.size(), 1);
        files->setCurrentItem(rows.first());
        // The double click opens page 1 although page 3 is remembered. Page in Config.ini becomes
        // 1 at once, while the recent record changes to 2 with the next turn.
        window.FileListBox1DblClick();
        QCOMPARE(window.session().state().CurrentPage, 1);
        QCOMPARE(m_reader->config(ConfigKeys::Page), QStringLiteral("1"));
        // The recent page is kept until the reader moves on from page 1.
        QCOMPARE(recent(), QStringList{book('a') + QStringLiteral(":3")});
        window.bNextClick();
        QCOMPARE(recent(), QStringList{book('a') + QStringLiteral(":2")});
    }

    // A name with a line break is possible on Linux; the message names what is wrong and
    // nothing is written or shown.
    void aNameConfigIniCannotHoldIsReported()
    {
        Form1 &window = m_reader->start();
        show(window, book('a'), 2);
        const QString odd = m_reader->path(QStringLiteral("books/two\nlines.txt"));
        // The file is made for real, so the refusal comes from its name and not from a missing
        // file.
        QVERIFY(m_reader->writeFile(QStringLiteral("books/two\nlines.txt"), "odd"));
        const QByteArray before = m_reader->readFile(QStringLiteral("Config.ini"));
        ErrorBoxWatcher boxes;
        guarded([&] { window.ShowPage(odd, 1); });
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("无法记录文件名：") + odd + u'.'});
        QCOMPARE(m_reader->readFile(QStringLiteral("Config.ini")), before);
        QCOMPARE(m_reader->title(), book('a'));
        QCOMPARE(window.session().state().CurrentFile, book('a'));
    }

private:
    // What a tooltip shows of its text.
    static QString shownText(const QString &toolTip)
    {
        // Rendering turns escaped characters back into the path. Markup that was not escaped would
        // vanish from the plain text, and the comparison would fail.
        QTextDocument document;
        document.setHtml(toolTip);
        return document.toPlainText();
    }
    QString book(char letter) const
    {
        return m_reader->path(QStringLiteral("books/%1.txt").arg(QLatin1Char(letter)));
    }
    // Stands the window on the page, as choosing a recent book does.
    static void show(Form1 &window, const QString &file, qint32 page)
    {
        // Only the file and the page matter here; the remaining members of the record are left
        // empty.
        feature<BookMenus>(window).openRecentBook({file, page, {}, {}, {}, {}, {}, {}});
    }
    // Reads Config.ini from disk at each call, so it shows what has been written and not what the
    // window remembers. The order is that of recentBooks(), and a record without a page appears as
    // 0.
    QStringList recent() const
    {
        QStringList books;
        const ConfigFile config(m_reader->path(QStringLiteral("Config.ini")));
        for (const BookRecord &book : recentBooks(config.snapshot()))
            books << book.file + u':' + QString::number(book.page.value_or(0));
        return books;
    }
    // The captions the submenu shows when the context menu opens.
    static QStringList entries(Form1 &window)
    {
        // popup() returns at once, unlike exec(), so the menu can be hidden again and its entries
        // read without a user.
        window.popupMenu()->popup(window.mapToGlobal(QPoint(100, 100)));
        window.popupMenu()->hide();
        QStringList captions;
        for (const QAction *action : feature<BookMenus>(window).recentMenu()->actions())
            captions << action->text();
        return captions;
    }
    static void choose(Form1 &window, const QString &caption)
    {
        entries(window);
        for (QAction *action : feature<BookMenus>(window).recentMenu()->actions()) {
            if (action->text() == caption) {
                // The loop is left right after the trigger, as the choice may change the submenu
                // it runs over. The pending events are handled first, so their effects are there
                // for the caller.
                action->trigger();
                QCoreApplication::processEvents();
                return;
            }
        }
        // Marks the test as failed but returns from this helper alone; the caller goes on to its
        // next check.
        QFAIL(qPrintable(QStringLiteral("no entry ") + caption));
    }

    std::unique_ptr<ReaderFixture> m_reader;
    // Copied when the test object is made, before a test has replaced a call, so cleanup() has the
    // original table to restore.
    const FileCalls m_kernelCalls = fileCalls();
};

KAVRIN_TEST_MAIN(TestForm1Recent)
#include "tst_form1recent.moc"
