#include "app/bookmenus.h"
#include "app/chapterdialog.h"
#include "app/finddialog.h"
#include "app/finding.h"
#include "readerfixture.h"
#include "settings/bookrecords.h"
#include "support/modaldialogs.h"
#include "support/testmain.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStringEncoder>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {

QAction *entry(QMenu *menu, const QString &caption)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == caption)
            return action;
    }
    return nullptr;
}

// The caption of the entry a submenu checks when it opens.
QString checkedEntry(QMenu *menu)
{
    Q_EMIT menu->aboutToShow();
    for (const QAction *action : menu->actions()) {
        if (action->isChecked())
            return action->text();
    }
    return {};
}

} // namespace

// The code page and the script chosen for a book in the context menu.
class TestForm1Encoding final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_reader.emplace();
        QVERIFY(m_reader->writeFile(u"About.txt"_s, "about"));
    }
    void cleanup() { m_reader.reset(); }

    // UTF-16 without a mark reads as GBK by the rule, up to its first zero byte; chosen by
    // hand it reads as what it is, in paging too, and after a restart.
    void theChoiceSurvivesARestart()
    {
        const QString text = u"第一章 开端\r\n中文的书ab"_s;
        Form1 &window = openBook(QStringEncoder("UTF-16LE").encode(text));
        QCOMPARE(checkedEntry(feature<BookMenus>(window).encodingMenu()), u"自动"_s);
        QAction *utf16 = entry(feature<BookMenus>(window).encodingMenu(), u"UTF-16LE"_s);
        QVERIFY(utf16);
        utf16->trigger();
        QCOMPARE(m_reader->waitForPage(ReaderFixture::shownForm(text + u"\r\n"_s)),
                 ReaderFixture::shownForm(text + u"\r\n"_s));
        QCOMPARE(window.session().state().CurrentPage, 1);
        QCOMPARE(checkedEntry(feature<BookMenus>(window).encodingMenu()), u"UTF-16LE"_s);
        QCOMPARE(m_reader->readFile(u"Config.ini"_s).contains("[Books]"), true);

        Form1 &again = m_reader->start();
        QCOMPARE(m_reader->waitForPage(ReaderFixture::shownForm(text + u"\r\n"_s)),
                 ReaderFixture::shownForm(text + u"\r\n"_s));
        QCOMPARE(checkedEntry(feature<BookMenus>(again).encodingMenu()), u"UTF-16LE"_s);
        QCOMPARE(checkedEntry(feature<BookMenus>(again).conversionMenu()), u"不转换"_s);
    }

    // The page is shown converted; a query in either script finds what the reader sees.
    void simplifiedShownTraditional()
    {
        const QString text = u"简体中文\r\n头发很长"_s;
        Form1 &window = openBook(QStringEncoder("GBK").encode(text));
        QVERIFY(m_reader->waitForPage(ReaderFixture::shownForm(text + u"\r\n"_s)) ==
                ReaderFixture::shownForm(text + u"\r\n"_s));
        QAction *traditional = entry(feature<BookMenus>(window).conversionMenu(), u"简→繁"_s);
        QVERIFY(traditional);
        traditional->trigger();
        const QString shown = ReaderFixture::shownForm(u"簡體中文\r\n頭髮很長\r\n"_s);
        QCOMPARE(m_reader->waitForPage(shown), shown);
        QCOMPARE(checkedEntry(feature<BookMenus>(window).conversionMenu()), u"简→繁"_s);
        for (const QString &query : {u"頭髮"_s, u"头发"_s}) {
            feature<Finding>(window).findDialog()->queryField()->setText(query);
            feature<Finding>(window).findMatch(SearchDirection::Forward);
            // The search runs beside the window until it answers.
            QTRY_VERIFY(feature<Finding>(window).findDialog()->statusLine()->text() !=
                        u"正在查找…"_s);
            QVERIFY2(!feature<Finding>(window).findDialog()->statusLine()->text().startsWith(
                         u"找不到"_s),
                     qPrintable(query));
        }
        QCOMPARE(bookRecord(ConfigFile(m_reader->path(u"Config.ini"_s)).snapshot(),
                            m_reader->path(u"book.txt"_s))
                     .conversion,
                 u"s2t"_s);
    }

    // The chapter list follows the script chosen after it was first listed.
    void chapterTitlesInTheScriptChosen()
    {
        Form1 &window = openBook(QStringEncoder("GBK").encode(u"第一章 头发\r\n正文\r\n"_s));
        QCOMPARE(listedTitles(window), QStringList{u"第一章 头发"_s});
        entry(feature<BookMenus>(window).conversionMenu(), u"简→繁"_s)->trigger();
        const QString shown = ReaderFixture::shownForm(u"第一章 頭髮\r\n正文\r\n"_s);
        QCOMPARE(m_reader->waitForPage(shown), shown);
        QCOMPARE(listedTitles(window), QStringList{u"第一章 頭髮"_s});
    }

private:
    // The titles the chapter dialog lists, closed again at once.
    static QStringList listedTitles(Form1 &window)
    {
        QStringList titles;
        const auto watch = whenModal<ChapterDialog>([&](ChapterDialog *dialog) {
            const QAbstractItemModel *rows = dialog->list()->model();
            for (int row = 0; row < rows->rowCount(); ++row)
                titles.append(rows->index(row, 0).data().toString());
            dialog->reject();
        });
        feature<Finding>(window).showChapters();
        return titles;
    }

    // The reader started on a book of those bytes, left at its first page last time.
    Form1 &openBook(const QByteArray &bytes)
    {
        if (!m_reader->writeFile(u"book.txt"_s, bytes) ||
            !m_reader->writeConfig(
                {u"Words=6000"_s, u"File="_s + m_reader->path(u"book.txt"_s), u"Page=1"_s}))
            qFatal("the book could not be written");
        return m_reader->start();
    }

    std::optional<ReaderFixture> m_reader;
};

KAVRIN_TEST_MAIN(TestForm1Encoding)
#include "tst_form1encoding.moc"
