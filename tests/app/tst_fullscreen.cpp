/*
 * Starts the real reader on a two-page book, switches it to full screen by key or by menu, and
 * compares the window before, during and after. The geometry, the visible frame parts and the top
 * line are recorded first, because the later checks measure against them. Each data row gets its
 * own fixture from init(), so the sidebar setting is read at a fresh start.
 */
#include "app/fullscreen.h"
#include "readerfixture.h"
#include "support/testmain.h"

#include <QLabel>
#include <QMenu>
#include <QScreen>

// Full screen of page in the real reader window: the page alone, a bar at the bottom edge, and
// the window given back as it was.

using namespace Qt::StringLiterals;

namespace {

QString bookText()
{
    QString book;
    for (int line = 0; line < 400; ++line) {
        if (line % 100 == 50)
            book += u"第%1章 远行\r\n"_s.arg(line / 100 + 1);
        book += u"第%1行，风起云涌。\r\n"_s.arg(line, 3, 10, QLatin1Char('0'));
    }
    return book;
}

} // namespace

class TestFullScreen final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_reader = std::make_unique<ReaderFixture>();
        QVERIFY(m_reader->writeFile(u"novel.txt"_s, bookText().toUtf8()));
    }
    void cleanup() { m_reader.reset(); }

    void thePageAloneHasTheScreen_data()
    {
        QTest::addColumn<bool>("sidebar");
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("with the sidebar, by F11") << true << false;
        QTest::newRow("without the sidebar, by the menu entry") << false << true;
    }
    void thePageAloneHasTheScreen()
    {
        QFETCH(bool, sidebar);
        QFETCH(bool, byMenu);
        QVERIFY(m_reader->writeConfig({u"Words=3000"_s,
                                       u"FileList="_s + (sidebar ? u"True"_s : u"False"_s),
                                       u"File="_s + m_reader->path(u"novel.txt"_s), u"Page=2"_s}));
        Form1 &window = m_reader->start();
        const QRect normal = window.geometry();
        QWidget *view = window.wb();
        const QStringList frame{u"Panel4"_s, u"Splitter1"_s, u"Panel5"_s, u"Panel3"_s};
        // Gives the names in the order of frame, so two results can be compared as lists.
        // isVisible() is also false for a part whose parent is hidden.
        const auto shownParts = [&] {
            QStringList shown;
            for (const QString &name : frame) {
                if (window.findChild<QWidget *>(name)->isVisible())
                    shown << name;
            }
            return shown;
        };
        const QStringList before = shownParts();
        QCOMPARE(before.contains(u"Panel4"_s), sidebar);
        m_reader->focusOn(u"wb"_s);
        const QString top = m_reader->waitForTopLine(QString());
        if (byMenu)
            window.popupMenu()->findChild<QAction *>(u"FullScreen"_s)->trigger();
        else
            QTest::keyClick(window.windowHandle(), Qt::Key_F11);
        // The window system changes state and size in its own time, so both are polled.
        QTRY_VERIFY(window.isFullScreen());
        QTRY_COMPARE(view->size(), window.screen()->geometry().size());
        QCOMPARE(shownParts(), QStringList());
        QCOMPARE(m_reader->waitForTopLine(top), top);

        // The pointer at the bottom edge brings the bar; away from it, the bar goes.
        QLabel *bar = feature<FullScreen>(window).bar();
        QWindow *screen = window.windowHandle();
        // Starts away from the edge, so that the next move is one into it.
        QTest::mouseMove(screen, QPoint(window.width() / 2, window.height() / 3));
        QTest::mouseMove(screen, QPoint(window.width() / 2, window.height() - 2));
        QTRY_VERIFY(bar->isVisible());
        // QRect::bottom() is the last row inside the rectangle, hence height minus 1.
        QCOMPARE(bar->geometry().bottom(), window.height() - 1);
        QVERIFY2(bar->text().startsWith(u"当前是第 2 页（共"_s), qPrintable(bar->text()));
        // Page 2 starts at character 3000. Heading 2 stands at 1958, on page 1, and heading 3 at
        // 3266, so the chapter is the one already running at the top of the page.
        QVERIFY2(bar->text().contains(u"第2章 远行"_s), qPrintable(bar->text()));
        QVERIFY2(bar->text().contains(u"已读 "_s), qPrintable(bar->text()));
        QTest::mouseMove(screen, QPoint(window.width() / 2, window.height() / 2));
        QTRY_VERIFY(!bar->isVisible());

        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(!window.isFullScreen());
        // The old geometry can arrive after the full-screen state has gone.
        QTRY_COMPARE(window.geometry(), normal);
        QCOMPARE(shownParts(), before);
        QCOMPARE(m_reader->waitForTopLine(top), top);
    }

private:
    std::unique_ptr<ReaderFixture> m_reader;
};

KAVRIN_TEST_MAIN(TestFullScreen)
#include "tst_fullscreen.moc"
