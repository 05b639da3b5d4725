/*
 * Drives the reader's go-to-page, chapter list and find commands through its main window, on a
 * small book whose text is known unit by unit. init() stores the book and a config that reopens it
 * at page 2, then starts and activates the window; cleanup() destroys the fixture, so a test
 * inherits no page or search. Tests start a command through open(), send keys and clicks to its
 * dialog, then check session state, labels, stored config and the text in the view. Modal dialogs
 * are handled in a whenModal callback registered before the command is opened; the find window is
 * reached directly through Finding.
 */
#include "app/chapterdialog.h"
#include "app/finddialog.h"
#include "app/finding.h"
#include "app/gotodialog.h"
#include "heldpool.h"
#include "readerfixture.h"
#include "support/modaldialogs.h"
#include "support/testmain.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStringEncoder>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {

// Ten pages of ten units, with a heading on pages 3 and 7, "xy" on both of them and the
// word "Needle" across the boundary of pages 5 and 6.
QString book()
{
    // Each piece is ten UTF-16 units, CR LF counting as two, except the last, which has twelve:
    // page 9 is K to T and page 10 starts at U. Changing a length moves what follows to other
    // pages. The headings start at units 20 and 60, "xy" stands at 28 and 68, and "Needle" at 47,
    // so page 5 ends in "Nee". The capitals must stop before "XY": the search ignores case and
    // would find a third match.
    return u"0123456789"
           u"abcdefgh\r\n"
           u"第一章 风起\r\nxy"
           u"klmnopqrst"
           u"uvwabcqNee"
           u"dle45678\r\n"
           u"第二章 云涌\r\nxy"
           u"ABCDEFGHIJ"
           u"KLMNOPQRSTUV"_s;
}

// A match is marked by selecting it in the page, so the selected text tells what the search has
// marked.
const char SelectionScript[] = "window.getSelection().toString()";

} // namespace

class TestFindCommands final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The book and the config must be on disk before start(), which reopens the stored file at the
    // stored page. The tests rely on the state checked here: page 2 of 10, with the window active.
    void init()
    {
        m_reader = std::make_unique<ReaderFixture>();
        QVERIFY(m_reader->writeFile(u"About.txt"_s, "about"));
        // The ten Chinese characters take two bytes each in GBK, so the file has 102 bytes for 92
        // units. Pages counted in bytes would shift the text after the first heading.
        QVERIFY(m_reader->writeFile(u"book.txt"_s, QStringEncoder("GBK").encode(book())));
        QVERIFY(m_reader->writeConfig(
            {u"Words=10"_s, u"File="_s + m_reader->path(u"book.txt"_s), u"Page=2"_s}));
        Form1 &window = m_reader->start();
        QApplication::setActiveWindow(&window);
        // Widgets get keyboard focus only in an active window, so the hasFocus() checks and the
        // key clicks sent to the window depend on this wait.
        QTRY_VERIFY(window.isActiveWindow());
        QCOMPARE(window.session().state().CurrentPage, 2);
        QCOMPARE(window.session().state().PageCount, 10);
        // Page 2 is units 10 to 19. Waiting for it here keeps a test from acting while the first
        // page is still on its way to the view.
        QCOMPARE(m_reader->waitForPage(ReaderFixture::shownForm(book().mid(10, 10))),
                 ReaderFixture::shownForm(book().mid(10, 10)));
    }
    void cleanup() { m_reader.reset(); }

    // The whole list is compared at once, so a moved entry or a missing separator fails as well as
    // a wrong caption. The new commands start behind the separator that follows the exit entry.
    void menuHoldsTheNewCommandsAfterTheOldOnes()
    {
        QStringList captions;
        for (const QAction *action : window().popupMenu()->actions())
            captions.append(action->isSeparator() ? u"-"_s : action->text());
        QCOMPARE(captions, (QStringList{u"侧 边 栏(&L)"_s,
                                        u"打开文件(&O)"_s,
                                        u"系统设置(&S)"_s,
                                        u"关于Kavrin(&A)"_s,
                                        u"-"_s,
                                        u"退出系统(&Q)"_s,
                                        u"-"_s,
                                        u"跳转到页(&G)...\tCtrl+G"_s,
                                        u"章节目录(&T)...\tCtrl+T"_s,
                                        u"查找(&F)...\tCtrl+F"_s,
                                        u"查找下一个(&N)\tF3"_s,
                                        u"查找上一个(&P)\tShift+F3"_s,
                                        u"下一章(&D)\tCtrl+PgDown"_s,
                                        u"上一章(&U)\tCtrl+PgUp"_s,
                                        u"回到上次读到的位置(&B)\tCtrl+Z"_s,
                                        u"放大字体(&I)\tCtrl+="_s,
                                        u"缩小字体(&R)\tCtrl+-"_s,
                                        u"夜间模式(&M)\tF9"_s,
                                        u"朗读(&Y)\tF8"_s,
                                        u"添加书签(&K)...\tCtrl+D"_s,
                                        u"书签列表(&J)...\tCtrl+B"_s,
                                        u"书架(&E)...\tCtrl+L"_s,
                                        u"全屏(&W)\tF11"_s,
                                        u"快捷键(&H)...\tF1"_s,
                                        u"编码"_s,
                                        u"简繁转换"_s,
                                        u"-"_s,
                                        u"最近阅读"_s}));
        // The key named after the tab is part of the caption. An entry that also had a QAction
        // shortcut would make the menu a second handler for that key.
        for (const QAction *action : window().popupMenu()->actions())
            QVERIFY(action->shortcut().isEmpty());
    }

    // "opener" is what open() starts the command from and "typed" is what goes into the field,
    // where "<Esc>" means pressing that key. "page" is the page expected afterwards; where nothing
    // is to change, it is the starting page 2.
    void goToAPage_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("page");
        QTest::newRow("Ctrl+G in the reading view, a page in range") << u"wb"_s << u"4"_s << 4;
        // The number does not fit in 32 bits, so it has to end at the last page, 10, and not wrap
        // round or count as invalid.
        QTest::newRow("Ctrl+G in the file list, beyond the last page")
            << u"FileListBox1"_s << u"999999999999"_s << 10;
        QTest::newRow("double-click on lPage, page 0 is page 1") << u"lPage"_s << u"0"_s << 1;
        QTest::newRow("menu entry, the last page") << u"GotoPage"_s << u"10"_s << 10;
        QTest::newRow("Esc changes nothing") << u"wb"_s << u"<Esc>"_s << 2;
        QTest::newRow("Enter on an empty field keeps the dialog") << u"wb"_s << u""_s << 2;
    }
    void goToAPage()
    {
        QFETCH(QString, opener);
        QFETCH(QString, typed);
        QFETCH(int, page);
        // Without this flag the rows that expect page 2 would pass even if no dialog ever opened.
        bool asked = false;
        // The callback must be registered before open() brings up the dialog. A failed check
        // inside it returns from the lambda only, not from the test function.
        const auto watch = whenModal<GotoDialog>([&](GotoDialog *dialog) {
            asked = true;
            QCOMPARE(dialog->windowTitle(), u"跳转"_s);
            QVERIFY(dialog->pageField()->hasFocus());
            // The current page is filled in and selected, so typed digits replace it: "4" gives 4,
            // not 24.
            QCOMPARE(dialog->pageField()->selectedText(), u"2"_s);
            if (typed == u"<Esc>"_s) {
                QTest::keyClick(dialog->pageField(), Qt::Key_Escape);
                return;
            }
            // Typing an empty string would leave the selected "2" in place, so the field has to be
            // emptied explicitly.
            if (typed.isEmpty())
                dialog->pageField()->clear();
            QTest::keyClicks(dialog->pageField(), typed);
            QTest::keyClick(dialog->pageField(), Qt::Key_Return);
            // Enter on the empty field must not close the dialog, so Esc is needed to end it and
            // let the test go on.
            if (typed.isEmpty()) {
                QVERIFY(dialog->isVisible());
                QTest::keyClick(dialog->pageField(), Qt::Key_Escape);
            }
        });
        open(opener, Qt::Key_G);
        QTRY_VERIFY(asked);
        QTRY_VERIFY(!feature<Finding>(window()).gotoDialog()->isVisible());
        QCOMPARE(window().session().state().CurrentPage, page);
        QCOMPARE(m_reader->config(ConfigKeys::Page), QString::number(page));
        QCOMPARE(window().findChild<QLabel *>(u"lPage"_s)->text(),
                 u"当前是第 %1 页（共10页）"_s.arg(page));
        // Page 4, for example, is mid(30, 10), which is "klmnopqrst".
        m_reader->waitForPage(ReaderFixture::shownForm(book().mid((page - 1) * 10, 10)));
    }

    // "12", Left, Left, "3" is 312: the arrows move the caret in the field and turn no page.
    void arrowsMoveTheCaretInTheDialogsField()
    {
        bool asked = false;
        const auto watch = whenModal<GotoDialog>([&](GotoDialog *dialog) {
            asked = true;
            QLineEdit *field = dialog->pageField();
            // The field opens holding "2", which would otherwise take part in the caret
            // arithmetic.
            field->clear();
            QTest::keyClicks(field, u"12"_s);
            QTest::keyClick(field, Qt::Key_Left);
            QTest::keyClick(field, Qt::Key_Left);
            QTest::keyClicks(field, u"3"_s);
            QCOMPARE(field->text(), u"312"_s);
            // After the "3" typed at the front the caret is at 1, so Right takes it to 2.
            QTest::keyClick(field, Qt::Key_Right);
            QCOMPARE(field->cursorPosition(), 2);
            QCOMPARE(window().session().state().CurrentPage, 2);
            QTest::keyClick(field, Qt::Key_Escape);
        });
        open(u"wb"_s, Qt::Key_G);
        QTRY_VERIFY(asked);
        QTRY_VERIFY(!feature<Finding>(window()).gotoDialog()->isVisible());
        QCOMPARE(window().session().state().CurrentPage, 2);
    }

    // Headings are on pages 3 and 7, so row 0 leads to page 3 and row 1 to page 7. "selectedRow"
    // is the row the list opens with: the chapter holding the start page, or the first one if that
    // page comes before it. A "key" of 0 means that no navigation key is pressed.
    void chapterList_data()
    {
        QTest::addColumn<int>("startPage");
        QTest::addColumn<int>("selectedRow");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("chosenRow");
        QTest::addColumn<int>("page");
        QTest::newRow("before the first chapter the first is selected; Enter shows it")
            << 2 << 0 << false << 0 << 0 << 3;
        QTest::newRow("inside the second chapter it is selected; Enter on the first")
            << 9 << 1 << false << 0 << 0 << 3;
        QTest::newRow("a double-click shows the chapter's page") << 4 << 0 << true << 0 << 1 << 7;
        QTest::newRow("Home goes to the first chapter, as in a list")
            << 9 << 1 << false << int(Qt::Key_Home) << 0 << 3;
        QTest::newRow("End goes to the last chapter, as in a list")
            << 2 << 0 << false << int(Qt::Key_End) << 1 << 7;
        // With two rows, a page of rows ends at the last one.
        QTest::newRow("PageDown goes a page of rows on")
            << 2 << 0 << false << int(Qt::Key_PageDown) << 1 << 7;
    }
    void chapterList()
    {
        QFETCH(int, startPage);
        QFETCH(int, selectedRow);
        QFETCH(bool, doubleClick);
        QFETCH(int, key);
        QFETCH(int, chosenRow);
        // The list picks its row from the current page, so the page has to be set before the
        // dialog opens.
        showPage(startPage);
        bool asked = false;
        const auto watch = whenModal<ChapterDialog>([&](ChapterDialog *dialog) {
            asked = true;
            QCOMPARE(dialog->windowTitle(), u"章节目录"_s);
            QTableView *list = dialog->list();
            const QAbstractItemModel *rows = list->model();
            const auto text = [&](int row, int column) {
                return rows->index(row, column).data().toString();
            };
            QCOMPARE(rows->rowCount(), 2);
            QCOMPARE(dialog->countLine()->text(), u"共 2 章"_s);
            QCOMPARE(text(0, 0), u"第一章 风起"_s);
            QCOMPARE(text(0, 1), u"3"_s);
            QCOMPARE(text(1, 0), u"第二章 云涌"_s);
            QCOMPARE(text(1, 1), u"7"_s);
            QCOMPARE(list->currentIndex().row(), selectedRow);
            const QModelIndex chosen = rows->index(chosenRow, 0);
            if (doubleClick) {
                // visualRect() is in viewport coordinates, and an item view takes its mouse events
                // on the viewport, so both clicks go there. The single click comes first because a
                // view answers a double-click only on the item it last saw pressed.
                const QRect row = list->visualRect(chosen);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
            } else if (key != 0) {
                QTest::keyClick(list, Qt::Key(key));
                // The key alone moves the selection; Enter then shows the chapter.
                QCOMPARE(list->currentIndex().row(), chosenRow);
                QTest::keyClick(list, Qt::Key_Return);
            } else {
                list->setCurrentIndex(chosen);
                QTest::keyClick(list, Qt::Key_Return);
            }
        });
        open(u"wb"_s, Qt::Key_T);
        QTRY_VERIFY(asked);
        QTRY_VERIFY(!feature<Finding>(window()).chapterDialog()->isVisible());
        QTEST(window().session().state().CurrentPage, "page");
    }

    // Lines that only begin like headings are neither listed nor counted.
    void chapterCountIsTheListedRows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("count");
        // Five lines give three chapters. The second starts with 第3章 and the third with 第三部, but
        // both run on as sentences, while 后记 with a colon and a title and 尾声 alone count as
        // headings.
        QTest::newRow("headings among sentences that begin like them")
            << u"番外一 小故事\r\n第3章节奏很快的音乐让人心跳加速。\r\n第三部分内容在此。\r\n"
               u"后记：致谢\r\n尾声"_s
            << QStringList{u"番外一 小故事"_s, u"后记：致谢"_s, u"尾声"_s} << u"共 3 章"_s;
        // With no headings the count line shows a sentence of its own instead of a count of 0.
        QTest::newRow("only sentences that begin like headings")
            << u"第三部分内容在此。\r\n前言不搭后语"_s << QStringList{}
            << u"本书中没有找到章节标题"_s;
    }
    void chapterCountIsTheListedRows()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, titles);
        QVERIFY(m_reader->writeFile(u"chapters.txt"_s, QStringEncoder("GBK").encode(text)));
        // This starts the reader again, now with a file to open, after init() has already started
        // it once. The window is therefore activated again before keys are sent to it.
        m_reader->start(m_reader->path(u"chapters.txt"_s));
        QCOMPARE(window().session().state().CurrentFile, m_reader->path(u"chapters.txt"_s));
        QApplication::setActiveWindow(&window());
        QTRY_VERIFY(window().isActiveWindow());
        bool asked = false;
        const auto watch = whenModal<ChapterDialog>([&](ChapterDialog *dialog) {
            asked = true;
            QStringList rows;
            const QAbstractItemModel *model = dialog->list()->model();
            for (int row = 0; row < model->rowCount(); ++row)
                rows.append(model->index(row, 0).data().toString());
            QCOMPARE(rows, titles);
            QTEST(dialog->countLine()->text(), "count");
            QTest::keyClick(dialog->list(), Qt::Key_Escape);
        });
        open(u"wb"_s, Qt::Key_T);
        QTRY_VERIFY(asked);
        QTRY_VERIFY(!feature<Finding>(window()).chapterDialog()->isVisible());
    }

    // One search session in sequence: each step depends on the page and the match the one before
    // it left. The start is page 2.
    void search()
    {
        open(u"wb"_s, Qt::Key_F);
        FindDialog *bar = feature<Finding>(window()).findDialog();
        QTRY_VERIFY(bar->isVisible());
        QCOMPARE(bar->windowTitle(), u"查找"_s);
        QTRY_VERIFY(bar->queryField()->hasFocus());
        QWidget *view = window().wb()->viewWindow();

        // From the top of page 2: the match across pages 5 and 6 shows page 5, marked.
        QTest::keyClicks(bar->queryField(), u"needle"_s);
        QTest::keyClick(bar->queryField(), Qt::Key_Return);
        QTRY_COMPARE(window().session().state().CurrentPage, 5);
        // Only "Nee" is on page 5; "dle" opens page 6, so the selection holds just the part of the
        // match that the page shows.
        QCOMPARE(waitForJs(view, QString::fromLatin1(SelectionScript), u"Nee"_s),
                 QVariant(u"Nee"_s));
        QCOMPARE(bar->statusLine()->text(), QString());
        // Past the only match the search wraps and says so.
        QTest::keyClick(bar->queryField(), Qt::Key_F3);
        QTRY_COMPARE(bar->statusLine()->text(), u"已查找到文末，从开头继续"_s);
        QCOMPARE(window().session().state().CurrentPage, 5);

        // A new query starts at the top of the current page.
        bar->queryField()->setText(u"xy"_s);
        QTest::keyClick(bar->queryField(), Qt::Key_Return);
        // From page 5 the next "xy" is the one on page 7, so nothing wraps.
        QTRY_COMPARE(window().session().state().CurrentPage, 7);
        QCOMPARE(waitForJs(view, QString::fromLatin1(SelectionScript), u"xy"_s), QVariant(u"xy"_s));
        // F3 in the reader window goes on to the next match, Shift+F3 back to the one before.
        m_reader->focusOn(u"wb"_s);
        // The key goes to the window, not to the find field, so the reader itself has to continue
        // the search, with the query still in the field.
        QTest::keyClick(windowHandle(), Qt::Key_F3);
        QTRY_COMPARE(window().session().state().CurrentPage, 3);
        QCOMPARE(bar->statusLine()->text(), u"已查找到文末，从开头继续"_s);
        // Page 3 has the first match, so going back wraps to the last one, on page 7.
        QTest::keyClick(windowHandle(), Qt::Key_F3, Qt::ShiftModifier);
        QTRY_COMPARE(window().session().state().CurrentPage, 7);
        QCOMPARE(bar->statusLine()->text(), u"已查找到开头，从文末继续"_s);
        QTest::keyClick(windowHandle(), Qt::Key_F3, Qt::ShiftModifier);
        QTRY_COMPARE(window().session().state().CurrentPage, 3);
        // The step from page 7 back to page 3 does not wrap, so the earlier note must be gone.
        QCOMPARE(bar->statusLine()->text(), QString());
        QCOMPARE(m_reader->config(ConfigKeys::Page), u"3"_s);
        QCOMPARE(waitForJs(view, QString::fromLatin1(SelectionScript), u"xy"_s), QVariant(u"xy"_s));

        bar->queryField()->setText(u"不在书中"_s);
        QTest::keyClick(bar->queryField(), Qt::Key_Return);
        QTRY_COMPARE(bar->statusLine()->text(), u"找不到“不在书中”"_s);
        // A failed search leaves the reader on its page.
        QCOMPARE(window().session().state().CurrentPage, 3);
        // No search is running now, so Esc closes the window; during a search it only stops the
        // search.
        QTest::keyClick(bar->queryField(), Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
    }

    // While a search waits for a thread of its own, the find window says so and the reader
    // turns pages; Esc in the find window or an edit of the query stops it, clearing the note,
    // and its answer never comes. Left alone, it shows its match.
    void aSearchUnderWayLeavesTheWindowFree_data()
    {
        QTest::addColumn<QString>("stop");
        QTest::addColumn<int>("page");
        QTest::newRow("Esc stops it") << u"<Esc>"_s << 3;
        QTest::newRow("an edit of the query stops it") << u"x"_s << 3;
        QTest::newRow("left alone it shows its match") << QString() << 5;
    }
    void aSearchUnderWayLeavesTheWindowFree()
    {
        QFETCH(QString, stop);
        open(u"wb"_s, Qt::Key_F);
        FindDialog *bar = feature<Finding>(window()).findDialog();
        QTRY_VERIFY(bar->queryField()->hasFocus());
        // The pool has to be held before Enter starts the search; otherwise the answer could
        // arrive before the checks of the waiting state.
        HeldPool pool;
        QTest::keyClicks(bar->queryField(), u"needle"_s);
        QTest::keyClick(bar->queryField(), Qt::Key_Return);
        QCOMPARE(bar->statusLine()->text(), u"正在查找…"_s);
        window().bNextClick();
        QCOMPARE(window().session().state().CurrentPage, 3);
        m_reader->waitForPage(ReaderFixture::shownForm(book().mid(20, 10)));
        // Turning a page does not cancel the search or clear its note.
        QCOMPARE(bar->statusLine()->text(), u"正在查找…"_s);
        if (stop == u"<Esc>"_s)
            QTest::keyClick(bar->queryField(), Qt::Key_Escape);
        else if (!stop.isEmpty())
            QTest::keyClicks(bar->queryField(), stop);
        if (!stop.isEmpty())
            QCOMPARE(bar->statusLine()->text(), QString());
        QVERIFY(bar->isVisible());
        // The page is compared right after this without a retry, so the answer must have been
        // delivered by the time release() returns.
        pool.release();
        QFETCH(int, page);
        QCOMPARE(window().session().state().CurrentPage, page);
        QCOMPARE(bar->statusLine()->text(), QString());
        m_reader->waitForPage(ReaderFixture::shownForm(book().mid((page - 1) * 10, 10)));
    }

private:
    Form1 &window() const { return m_reader->window(); }
    QWindow *windowHandle() const { return window().windowHandle(); }

    // Turns pages one at a time until the wanted one is shown; at most one loop has work to do.
    // The page must lie between 1 and 10, because a turn at either end changes nothing and the
    // loop would never finish.
    void showPage(int page)
    {
        while (window().session().state().CurrentPage < page)
            window().bNextClick();
        while (window().session().state().CurrentPage > page)
            window().bPreviousClick();
    }

    // Opens a command by its key with the focus on a control, by a double-click on lPage or
    // by its menu entry.
    void open(const QString &opener, Qt::Key key)
    {
        // The order of the cases matters: an opener is taken as the object name of a menu action
        // before it is taken as a control's name. "key" is used only in the last case, where Ctrl
        // is added.
        if (opener == u"lPage"_s) {
            QWidget *label = window().findChild<QLabel *>(u"lPage"_s);
            QTest::mouseDClick(label, Qt::LeftButton);
        } else if (QAction *entry = window().popupMenu()->findChild<QAction *>(opener)) {
            entry->trigger();
        } else {
            m_reader->focusOn(opener);
            // Sent to the window, the key takes the route of real input and reaches whichever
            // control has the focus.
            QTest::keyClick(windowHandle(), key, Qt::ControlModifier);
        }
    }

    // Owns the running reader and is replaced for each test. window() returns a reference into it,
    // which must not be kept beyond cleanup().
    std::unique_ptr<ReaderFixture> m_reader;
};

KAVRIN_TEST_MAIN(TestFindCommands)
#include "tst_findcommands.moc"
