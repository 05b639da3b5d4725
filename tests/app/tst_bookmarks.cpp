/*
 * Drives a whole reader window over a generated book and checks bookmarks from both ends: through
 * the dialogs that the shortcuts open, and through what Config.ini holds afterwards. init() writes
 * the book and the config before a test calls start(), since the window takes its book and page
 * size from them. A handler for a modal dialog is registered with whenModal before the key that
 * opens it; it works the dialog's widgets and copies out what the test compares later. The private
 * helpers share the fixture and the book's path.
 */
#include "app/bookmarkdialog.h"
#include "app/bookmarklist.h"
#include "app/bookmarks.h"
#include "app/chapterdialog.h"
#include "app/finding.h"
#include "readerfixture.h"
#include "settings/bookrecords.h"
#include "support/modaldialogs.h"
#include "support/testmain.h"
#include "widgets/rowtableview.h"

#include <QLabel>
#include <QLineEdit>

// Bookmarks in the real reader window: made with Ctrl+D, listed with Ctrl+B, kept in the book's
// record across a restart.

using namespace Qt::StringLiterals;

namespace {

constexpr qint32 Words = 3000;

// Numbered lines of about thirty characters, a chapter heading every forty lines.
QString bookText()
{
    // Built once and shared, because the tests look up their offsets in this same text.
    static const QString text = [] {
        QString book;
        for (int line = 0; line < 280; ++line) {
            if (line % 40 == 20)
                book += u"第%1章 风起\r\n"_s.arg(line / 40 + 1);
            book += u"第%1行，"_s.arg(line, 3, 10, QLatin1Char('0')) +
                    QString(24, QChar(0x4E00 + line)) + u"\r\n"_s;
        }
        return book;
    }();
    return text;
}

} // namespace

class TestBookmarks final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_reader = std::make_unique<ReaderFixture>();
        QVERIFY(m_reader->writeFile(u"novel.txt"_s, bookText().toUtf8()));
        m_book = m_reader->path(u"novel.txt"_s);
        QVERIFY(
            m_reader->writeConfig({u"Words=%1"_s.arg(Words), u"File="_s + m_book, u"Page=1"_s}));
    }
    void cleanup() { m_reader.reset(); }

    // A line deep in a page, kept with a note, comes back to the top after going elsewhere and
    // a restart.
    void aBookmarkBringsItsLineBackAfterARestart()
    {
        Form1 *window = &m_reader->start();
        goToLine(u"第130行"_s);
        QString excerpt;
        // A check that fails in here returns from the lambda alone. The excerpt is copied out so
        // that it can be checked again against the list after the restart.
        const auto adding = whenModal<BookmarkDialog>([&](BookmarkDialog *dialog) {
            QCOMPARE(dialog->windowTitle(), u"添加书签"_s);
            excerpt = dialog->excerptLine()->text();
            dialog->noteField()->insert(u"伏笔在此"_s);
            QTest::keyClick(dialog->noteField(), Qt::Key_Return);
        });
        press(Qt::Key_D);
        QTRY_COMPARE(stored().size(), 1);
        QVERIFY2(excerpt.startsWith(u"第130行，"_s), qPrintable(excerpt));
        QCOMPARE(stored().front().note, u"伏笔在此"_s);
        // Before it come 130 lines of 32 characters and three headings of 8: 4160 + 24 = 4184,
        // counted from the start of the book, not of the page.
        QCOMPARE(stored().front().offset, bookText().indexOf(u"第130行"_s));

        // Moves off the bookmark's page before the restart, so that arriving on page 2 later is
        // the list's doing.
        window->session().showAt(m_book, 5);
        window = &m_reader->start();
        QCOMPARE(window->session().state().CurrentPage, 5);
        QStringList row;
        const auto listing = whenModal<BookmarkList>([&](BookmarkList *dialog) {
            QCOMPARE(dialog->windowTitle(), u"书签列表"_s);
            QCOMPARE(dialog->countLine()->text(), u"共 1 个书签"_s);
            const QAbstractItemModel *rows = dialog->list()->model();
            for (int column = 0; column < 4; ++column)
                row << rows->index(0, column).data().toString();
            QTest::keyClick(dialog->list(), Qt::Key_Return);
        });
        press(Qt::Key_B);
        QTRY_COMPARE(window->session().state().CurrentPage, 2);
        const qint32 page = qint32(bookText().indexOf(u"第130行"_s) / Words) + 1;
        QCOMPARE(row,
                 (QStringList{QString::number(page), u"第3章 风起"_s, excerpt, u"伏笔在此"_s}));
        QVERIFY(m_reader->waitForTopLine(u"第130行"_s).startsWith(u"第130行"_s));
    }

    void escapeDropsTheBookmark()
    {
        m_reader->start();
        goToLine(u"第050行"_s);
        const auto adding = whenModal<BookmarkDialog>([&](BookmarkDialog *dialog) {
            dialog->noteField()->insert(u"不要了"_s);
            QTest::keyClick(dialog->noteField(), Qt::Key_Escape);
        });
        press(Qt::Key_D);
        // Waits for the dialog to go first; an empty record seen while it is still open would
        // prove nothing.
        QTRY_VERIFY(!feature<Bookmarks>(m_reader->window()).addDialog()->isVisible());
        QCOMPARE(stored(), QList<Bookmark>());
    }

    // In the list, in the book's order: F2 edits a note, Delete removes a bookmark, Home and
    // End go along the rows; the page label's hint counts them and the chapter list marks the
    // chapters that hold one.
    void theListEditsAndRemoves()
    {
        Form1 &window = m_reader->start();
        // Added out of the book's order, the lines starting at offsets 6440, 320 and 4184, so the
        // list has to sort them. Each note is the line's label, which tells the rows apart.
        for (const QString &line : {u"第200行"_s, u"第010行"_s, u"第130行"_s}) {
            goToLine(line);
            window.session().addBookmark(window.session().topOffset(), line);
        }
        QCOMPARE(stored().size(), 3);
        QVERIFY(feature<Finding>(window).pageToolTip().endsWith(u" · 3 个书签"_s));

        QStringList notes;
        const auto listing = whenModal<BookmarkList>([&](BookmarkList *dialog) {
            RowTableView *list = dialog->list();
            const auto note = [list](int row) {
                return list->model()->index(row, 3).data().toString();
            };
            notes = {note(0), note(1), note(2)};
            QTest::keyClick(list, Qt::Key_End);
            QCOMPARE(list->currentIndex().row(), 2);
            QTest::keyClick(list, Qt::Key_Home);
            QCOMPARE(list->currentIndex().row(), 0);
            // F2 opens an editor inside the list, found as its child; the old note is selected so
            // that the insert replaces it.
            QTest::keyClick(list, Qt::Key_F2);
            auto *editor = list->findChild<QLineEdit *>();
            QVERIFY(editor);
            editor->selectAll();
            editor->insert(u"开篇"_s);
            QTest::keyClick(editor, Qt::Key_Return);
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Delete);
            QCOMPARE(list->model()->rowCount(), 2);
            QCOMPARE(dialog->countLine()->text(), u"共 2 个书签"_s);
            dialog->close();
        });
        press(Qt::Key_B);
        QTRY_VERIFY(!feature<Bookmarks>(window).listDialog()->isVisible());
        QCOMPARE(notes, (QStringList{u"第010行"_s, u"第130行"_s, u"第200行"_s}));
        const QList<Bookmark> kept = stored();
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept[0].note, u"开篇"_s);
        QCOMPARE(kept[1].note, u"第200行"_s);

        QStringList marks;
        const auto chapters = whenModal<ChapterDialog>([&](ChapterDialog *dialog) {
            const QAbstractItemModel *rows = dialog->list()->model();
            QCOMPARE(rows->columnCount(), 3);
            for (int row = 0; row < rows->rowCount(); ++row)
                marks << rows->index(row, 2).data().toString();
            dialog->close();
        });
        press(Qt::Key_T);
        QTRY_VERIFY(!feature<Finding>(window).chapterDialog()->isVisible());
        // Line 10 lies before the first heading; line 200 is in chapter 5.
        QCOMPARE(marks, (QStringList{{}, {}, {}, {}, u"★"_s, {}, {}}));
    }

private:
    // Jumps by offset and then waits until the page really shows the line on top, since later
    // steps take the top as the place to mark.
    void goToLine(const QString &line)
    {
        Form1 &window = m_reader->window();
        window.session().goToOffset(bookText().indexOf(line));
        QVERIFY(m_reader->waitForTopLine(line).startsWith(line));
    }

    void press(Qt::Key key)
    {
        // The key goes to the native window, not to a widget, so it passes through shortcut
        // handling with the reading view focused.
        m_reader->focusOn(u"wb"_s);
        QTest::keyClick(m_reader->window().windowHandle(), key, Qt::ControlModifier);
    }

    QList<Bookmark> stored() const
    {
        // Opens Config.ini anew on each call, so the tests see what was written to the file and
        // not what the session remembers.
        return bookRecord(ConfigFile(m_reader->path(u"Config.ini"_s)).snapshot(), m_book).bookmarks;
    }

    std::unique_ptr<ReaderFixture> m_reader;
    QString m_book;
};

KAVRIN_TEST_MAIN(TestBookmarks)
#include "tst_bookmarks.moc"
