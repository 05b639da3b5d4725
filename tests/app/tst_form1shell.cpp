/*
 * Drives Form1 through a start argument, the open dialog, drops and the sidebar's lists, then
 * compares title, stored config, page number and shown text. init() builds a new folder tree for
 * each run, with last.txt stored as open at page 2, so a book that replaces it shows as a new
 * title at page 1 and a refused one as last.txt still at page 2. The Chinese-named book lies on
 * disk under GBK bytes: init() and cleanup() handle it by raw bytes, while the tests expect the
 * reader to call it by the names from gbkFolder() and gbkChapter().
 */
#include "readerfixture.h"
#include "support/errorboxes.h"
#include "support/modaldialogs.h"
#include "support/rawnames.h"
#include "support/testmain.h"
#include "widgets/directorylist.h"
#include "widgets/maskedfilelist.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>

namespace {

// 长篇 and 第一章 in GBK, bytes that are no UTF-8; QFile cannot make such names.
const QByteArray GbkFolder = QByteArrayLiteral("\xb3\xa4\xc6\xaa");
// A hex escape runs on for as long as hex digits follow, so the dot is what ends \xc2 here. A name
// going on with a letter from a to f would need the literal split.
const QByteArray GbkChapter = QByteArrayLiteral("\xb5\xda\xd2\xbb\xd5\xc2.txt");

// Compares the whole text, takes the first match and gives -1 when there is none, so callers check
// the row before they pass it to item().
int rowOf(QListWidget *list, const QString &text)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text() == text)
            return row;
    }
    return -1;
}

} // namespace

// Books that come from outside the reader's own lists: the command line, a drop, GBK names.
class TestForm1Shell final : public QObject
{
    Q_OBJECT

    std::unique_ptr<ReaderFixture> m_reader;

    // The name the reader is expected to show and store, not the bytes on disk; those are built
    // from GbkFolder.
    QString gbkFolder() const { return m_reader->path(QStringLiteral("长篇")); }
    QString gbkChapter() const { return gbkFolder() + QStringLiteral("/第一章.txt"); }

    // Drags data onto the window at a point of the given widget and drops it there, as the
    // window system hands a drop to the window.
    static bool dropOn(QWidget *target, QMimeData *data)
    {
        // The events go to the top-level QWindow, not to the widget, so Qt itself looks up the
        // widget under the point. windowHandle() is null until the window has been created
        // natively, so the window must have been started first.
        QWindow *window = target->window()->windowHandle();
        const QPointF at = window->mapFromGlobal(target->mapToGlobal(target->rect().center()));
        // The enter has to come before the drop: Qt picks the receiving widget at the enter and
        // hands the drop to that one. A drop with no enter before it finds no target.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(window, &enter);
        QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(window, &drop);
        // sendEvent() returns after the handlers have run, so the accepted flag is final here. The
        // data stays the caller's to delete.
        return drop.isAccepted();
    }

private Q_SLOTS:
    void init()
    {
        m_reader = std::make_unique<ReaderFixture>();
        // At Words=13 this makes two full pages: "first page 1." is 13 characters, and so is
        // "second page 2". With Page=2 below, a start with no argument shows "second page 2".
        QVERIFY(m_reader->writeFile(QStringLiteral("last.txt"), "first page 1.second page 2"));
        QVERIFY(m_reader->writeFile(QStringLiteral("arg.txt"), "argument text"));
        QVERIFY(m_reader->writeFile(QStringLiteral("other.txt"), "other text"));
        // A directory with a book's extension, so that a check of the name alone would let it
        // through.
        QVERIFY(QDir().mkpath(m_reader->path(QStringLiteral("folder.txt"))));
        // The folder name is joined to the root without a separator, so appDir has to end in a
        // slash.
        const QByteArray root = QFile::encodeName(m_reader->appDir);
        QVERIFY(makeRawDirectory(root + GbkFolder));
        QVERIFY(makeRawFile(root + GbkFolder + '/' + GbkChapter, "gbk chapter"));
        // The config must be in place before a test calls start(), which takes the last book and
        // page from it.
        QVERIFY(m_reader->writeConfig({QStringLiteral("Words=13"),
                                       QStringLiteral("File=") + m_reader->path("last.txt"),
                                       QStringLiteral("Page=2")}));
    }
    void cleanup()
    {
        // QTemporaryDir cannot reach names that are no UTF-8 to remove them.
        const QByteArray folder = QFile::encodeName(m_reader->appDir) + GbkFolder;
        // The file goes before its folder, because rmdir() removes only an empty directory. Both
        // need appDir, so the fixture is released last.
        QCOMPARE(::unlink((folder + '/' + GbkChapter).constData()), 0);
        QCOMPARE(::rmdir(folder.constData()), 0);
        m_reader.reset();
    }

    // Rows hold names relative to the fixture, since Qt Test runs a _data function before init()
    // and there is no fixture yet to give a full path.
    void aStartFileOpensInPlaceOfTheLastOne_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opens");
        QTest::newRow("a readable file opens at page 1") << "arg.txt" << true;
        QTest::newRow("a GBK-named file opens by its Chinese name") << "长篇/第一章.txt" << true;
        QTest::newRow("a missing file is reported and the last file comes back")
            << "missing.txt" << false;
        QTest::newRow("a directory is reported and the last file comes back")
            << "folder.txt" << false;
    }
    void aStartFileOpensInPlaceOfTheLastOne()
    {
        QFETCH(QString, name);
        QFETCH(bool, opens);
        const QString file = m_reader->path(name);
        // The watcher must exist before start(), because a bad start file is reported while the
        // window is being started.
        ErrorBoxWatcher boxes;
        Form1 &window = m_reader->start(file);
        const QString shown = opens ? file : m_reader->path(QStringLiteral("last.txt"));
        QCOMPARE(m_reader->title(), shown);
        QCOMPARE(m_reader->config(ConfigKeys::File), shown);
        // A start file opens at page 1 although Page=2 is stored; that number belongs to last.txt,
        // which gets it back when the start file fails.
        QCOMPARE(window.session().state().CurrentPage, opens ? 1 : 2);
        QCOMPARE(boxes.texts().size(), opens ? 0 : 1);
        if (!opens)
            QVERIFY2(boxes.texts().first().contains(file), qPrintable(boxes.texts().first()));
    }

    void theOpenDialogOpensATypedGbkNameByItsChineseName()
    {
        Form1 &window = m_reader->start();
        // The typing is set up before ToolButton2Click(), because the lines after that call expect
        // the book to be open as soon as it returns.
        const auto watch = whenModal<QFileDialog>([&](QFileDialog *) {
            // The name field is found as the widget with the focus, so this relies on the dialog
            // giving it the focus when it opens. The full Chinese path is typed, and no entry of
            // the dialog's list is chosen.
            auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            QVERIFY(edit);
            edit->setText(gbkChapter());
            QTest::keyClick(edit, Qt::Key_Return);
        });
        window.ToolButton2Click();
        QCOMPARE(m_reader->title(), gbkChapter());
        QCOMPARE(m_reader->config(ConfigKeys::File), gbkChapter());
        // The file holds 11 characters; with the line break the expected text has 13, exactly one
        // page at Words=13.
        QCOMPARE(m_reader->waitForPage(QStringLiteral("gbk chapter\r\n")),
                 ReaderFixture::shownForm(QStringLiteral("gbk chapter\r\n")));
    }

    void aDroppedLocalFileOpensAsTheOpenCommandDoes_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("on the reading view") << "wb";
        QTest::newRow("on the sidebar's file list") << "FileListBox1";
        QTest::newRow("on the bottom bar's page button") << "bNext";
    }
    void aDroppedLocalFileOpensAsTheOpenCommandDoes()
    {
        QFETCH(QString, target);
        Form1 &window = m_reader->start();
        // Waiting for the old page first keeps its loading from overlapping with that of the
        // dropped book. It also means that page 2 is really showing before the drop.
        m_reader->waitForPage(QStringLiteral("second page 2"));
        // The reading view is reached through wb() and not by object name, so its row needs a case
        // of its own.
        QWidget *widget = target == QLatin1String("wb") ? window.wb()->viewWindow()
                                                        : window.findChild<QWidget *>(target);
        QVERIFY(widget);
        auto *data = new QMimeData;
        // Two files are dropped and the first one wins: arg.txt is expected in the title, and
        // other.txt is not opened.
        data->setUrls({QUrl::fromLocalFile(m_reader->path(QStringLiteral("arg.txt"))),
                       QUrl::fromLocalFile(m_reader->path(QStringLiteral("other.txt")))});
        QVERIFY(dropOn(widget, data));
        QCOMPARE(window.session().state().CurrentPage, 1);
        QCOMPARE(m_reader->title(), m_reader->path(QStringLiteral("arg.txt")));
        // Page=2 was stored before the drop, so "1" shows that the new page number was written
        // too.
        QCOMPARE(m_reader->config(ConfigKeys::Page), QStringLiteral("1"));
        // The page is the reader's own, not the engine showing the file it was given.
        QCOMPARE(m_reader->waitForPage(QStringLiteral("argument text")),
                 QStringLiteral("argument text"));
        // Neither drag event takes ownership of the data, so it is released here, after both have
        // been handled.
        delete data;
    }

    void aDroppedGbkNameOpensByItsChineseName()
    {
        Form1 &window = m_reader->start();
        auto *data = new QMimeData;
        const QByteArray raw = QFile::encodeName(m_reader->appDir) + GbkFolder + '/' + GbkChapter;
        // The URL is put together by hand because QUrl::fromLocalFile() takes a QString, which
        // cannot carry these bytes. Each one is percent-encoded, so \xb3 becomes %B3, while the
        // slashes are left as separators. The result is plain ASCII and fromLatin1() loses
        // nothing.
        data->setUrls(
            {QUrl(QStringLiteral("file://") + QString::fromLatin1(raw.toPercentEncoding("/")))});
        QVERIFY(dropOn(window.wb()->viewWindow(), data));
        QCOMPARE(m_reader->title(), gbkChapter());
        QCOMPARE(m_reader->waitForPage(QStringLiteral("gbk chapter\r\n")),
                 ReaderFixture::shownForm(QStringLiteral("gbk chapter\r\n")));
        delete data;
    }

    void aDropOfAnythingButALocalFileDoesNothing_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("text");
        QTest::newRow("a web address")
            << QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:9/a.txt"))} << QString();
        QTest::newRow("a local folder")
            << QList<QUrl>{QUrl::fromLocalFile(QDir::tempPath())} << QString();
        // The text names a file that exists in the fixture, so the row shows that text is not
        // taken for a path.
        QTest::newRow("plain text") << QList<QUrl>{} << QStringLiteral("arg.txt");
    }
    void aDropOfAnythingButALocalFileDoesNothing()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, text);
        Form1 &window = m_reader->start();
        m_reader->waitForPage(QStringLiteral("second page 2"));
        // Read after the page is up, so that what the start itself writes is already in the copy
        // and a later difference can come only from the drop.
        const QByteArray stored = m_reader->readFile(QStringLiteral("Config.ini"));
        auto *data = new QMimeData;
        // Each format is set only when its row has one; the text row thus offers no URL list at
        // all, not an empty one.
        if (!urls.isEmpty())
            data->setUrls(urls);
        if (!text.isEmpty())
            data->setText(text);
        QVERIFY(!dropOn(window.wb()->viewWindow(), data));
        QCOMPARE(m_reader->readFile(QStringLiteral("Config.ini")), stored);
        QCOMPARE(m_reader->title(), m_reader->path(QStringLiteral("last.txt")));
        QCOMPARE(m_reader->shownPage(), QStringLiteral("second page 2"));
        delete data;
    }

    void aGbkFolderIsWalkedOpenedAndReopened()
    {
        // Replaces the config from init(): without File and Page no book is stored, and the lists
        // start in the folder that holds the GBK one.
        QVERIFY(m_reader->writeConfig(
            {QStringLiteral("Words=13"), QStringLiteral("Path=") + m_reader->appDir}));
        {
            Form1 &window = m_reader->start();
            auto *directories =
                window.findChild<DirectoryList *>(QStringLiteral("DirectoryListBox1"));
            auto *files = window.findChild<MaskedFileList *>(QStringLiteral("FileListBox1"));
            const int folderRow = rowOf(directories, QStringLiteral("长篇"));
            QVERIFY(folderRow >= 0);
            // The click goes to the viewport because visualItemRect() is in viewport coordinates
            // and the list gets its mouse events there.
            QTest::mouseDClick(directories->viewport(), Qt::LeftButton, {},
                               directories->visualItemRect(directories->item(folderRow)).center());
            QCOMPARE(files->directory(), gbkFolder());
            QCOMPARE(m_reader->config(ConfigKeys::Path), gbkFolder());
            const int fileRow = rowOf(files, QStringLiteral("第一章.txt"));
            QVERIFY(fileRow >= 0);
            files->setCurrentRow(fileRow);
            QTest::mouseDClick(files->viewport(), Qt::LeftButton, {},
                               files->visualItemRect(files->item(fileRow)).center());
            QCOMPARE(m_reader->title(), gbkChapter());
            QCOMPARE(m_reader->config(ConfigKeys::File), gbkChapter());
            m_reader->waitForPage(QStringLiteral("gbk chapter\r\n"));
            // Page 1 already takes the whole text, 11 characters and the line break, yet
            // bNextClick() moves on to page 2. That number differs from the 1 of a newly opened
            // book, so the restart below can show that it was stored.
            window.bNextClick();
            QCOMPARE(window.session().state().CurrentPage, 2);
        }
        // Nothing is passed to this start, so folder, book and page can come only from what the
        // first window stored.
        Form1 &again = m_reader->start();
        QCOMPARE(again.findChild<MaskedFileList *>(QStringLiteral("FileListBox1"))->directory(),
                 gbkFolder());
        QCOMPARE(again.session().state().CurrentPage, 2);
        QCOMPARE(m_reader->title(), gbkChapter());
        QCOMPARE(m_reader->waitForPage(QString()), QString());
    }
};

// The class is declared in a .cpp file, so the output of moc for it is included below, once the
// class is complete.
KAVRIN_TEST_MAIN(TestForm1Shell)
#include "tst_form1shell.moc"
