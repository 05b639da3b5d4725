/*
 * Drives a DirectoryList linked to a MaskedFileList with mouse and key events on a temporary tree,
 * and checks the rows, the selection and the directory both lists report. The rows run from the
 * volume's root down to the current directory and then through its sub-directories. Selecting a
 * row moves nothing; a double click asks a handler first, and Enter goes without it. A move that
 * fails must leave the rows, the files and the directory as they were and send no
 * directoryChanged. Tests that click or look at pixels first wait until the window is exposed.
 */
#include "base/apperror.h"
#include "support/errorboxes.h"
#include "widgets/directorylist.h"
#include "widgets/maskedfilelist.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A temporary tree with both lists linked as the sidebar links them, shown large enough
// for every row to be clicked.
class Sidebar final
{
public:
    // The lists are linked before a test sets a directory, so that one setDirectory() on dirs
    // moves both. The file list is not shown: the tests read its rows, not its pixels.
    Sidebar()
    {
        files.setMask(QStringLiteral("*.txt"));
        dirs.setFileList(&files);
        dirs.resize(400, 600);
        dirs.show();
    }

    QString path(const QString &relative) const
    {
        return temp.path() + QLatin1Char('/') + relative;
    }

    // Names ending in '/' become directories, others files.
    [[nodiscard]] bool make(const QStringList &names) const
    {
        for (const QString &name : names) {
            // mkpath() makes missing parents but opening a file does not, so a file's directory
            // has to come earlier in names, as "a/b/" before "a/b/inner.txt". The file stays empty
            // and is closed when the temporary QFile goes.
            const bool made = name.endsWith(QLatin1Char('/'))
                                  ? QDir().mkpath(path(name))
                                  : QFile(path(name)).open(QIODevice::WriteOnly);
            if (!made) {
                qWarning("cannot make %s", qPrintable(path(name)));
                return false;
            }
        }
        return true;
    }

    // Finds a row by its full path and not by its text, since two levels of a path may bear the
    // same name. Gives -1 when no row has the path.
    int rowOf(const QString &rowPath) const
    {
        for (int row = 0; row < dirs.count(); ++row) {
            if (dirs.rowPath(row) == rowPath)
                return row;
        }
        return -1;
    }

    void doubleClick(int row)
    {
        // The click goes to the viewport because visualItemRect() answers in the viewport's
        // coordinates.
        QTest::mouseDClick(dirs.viewport(), Qt::LeftButton, {},
                           dirs.visualItemRect(dirs.item(row)).center());
    }

    QStringList texts() const
    {
        QStringList rows;
        for (int row = 0; row < dirs.count(); ++row)
            rows << dirs.item(row)->text();
        return rows;
    }

    QStringList paths() const
    {
        QStringList rows;
        for (int row = 0; row < dirs.count(); ++row)
            rows << dirs.rowPath(row);
        return rows;
    }

    QStringList fileRows() const
    {
        QStringList rows;
        for (int row = 0; row < files.count(); ++row)
            rows << files.item(row)->text();
        return rows;
    }

    // Members are destroyed in reverse order, so dirs goes before the file list it is linked to,
    // and the tree on disk goes last.
    QTemporaryDir temp;
    MaskedFileList files;
    DirectoryList dirs;
};

// The directories from the volume's root down to dir, as the rows must show them.
void pathRowsDownTo(const QString &dir, QStringList &texts, QStringList &paths)
{
    const QString root = QStorageInfo(dir).rootPath();
    texts << root;
    paths << root;
    // With the root "/" walked starts empty, so "/tmp/x" gives "/", "/tmp" and "/tmp/x" without a
    // doubled slash. With the root "/home", "/home/u/a" gives "/home", "/home/u" and "/home/u/a".
    QString walked = root == QLatin1String("/") ? QString() : root;
    // mid() cuts the root off the front. Skipping empty parts drops the piece before a leading
    // slash, and leaves no names when dir is the root itself.
    const QStringList names = dir.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &name : names) {
        walked += QLatin1Char('/') + name;
        texts << name;
        paths << walked;
    }
}

// The first column, from the left, where a row's pixels differ from the list's background.
int leftmostInk(const QImage &image, const QRect &row, QRgb background)
{
    // Columns are walked in the outer loop, so the first hit is the leftmost one. right() and
    // bottom() still lie inside a QRect, hence the <=. A row with nothing painted gives -1.
    for (int x = row.left(); x <= row.right(); ++x) {
        for (int y = row.top(); y <= row.bottom(); ++y) {
            if (image.pixel(x, y) != background)
                return x;
        }
    }
    return -1;
}

} // namespace

class TestDirectoryList final : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls initMain() before it builds the application object, and Qt wants this
    // attribute set by then.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private Q_SLOTS:
    void rowsFromTheRootDownToTheCurrentDirectory()
    {
        Sidebar bar;
        // The names come out of order and in mixed case: a comparison with case would put Beta and
        // Zeta before alpha. The hidden directory, the file and the grandchild must not become
        // rows.
        QVERIFY(bar.make({"a/b/Zeta/", "a/b/alpha/", "a/b/Beta/", "a/b/.hidden/", "a/b/plain.txt",
                          "a/b/alpha/deeper/"}));
        bar.dirs.setDirectory(bar.path("a/b"));

        QStringList texts;
        QStringList paths;
        pathRowsDownTo(bar.path("a/b"), texts, paths);
        // The index of the last path row, taken before the sub-directories are added: for the rows
        // "/", "tmp", "x", "a" and "b" it is 4.
        const int current = int(texts.size()) - 1;
        texts << "alpha"
              << "Beta"
              << "Zeta";
        paths << bar.path("a/b/alpha") << bar.path("a/b/Beta") << bar.path("a/b/Zeta");
        QCOMPARE(bar.texts(), texts);
        QCOMPARE(bar.paths(), paths);
        for (const QString &path : paths)
            QVERIFY2(!path.contains(QStringLiteral("//")), qPrintable(path));
        QCOMPARE(bar.dirs.currentRow(), current);
        QCOMPARE(bar.dirs.selectedItems().size(), 1);
        QCOMPARE(bar.dirs.selectedPath(), bar.path("a/b"));
        QCOMPARE(bar.dirs.directory(), bar.path("a/b"));
        QCOMPARE(bar.files.directory(), bar.path("a/b"));
        QCOMPARE(bar.fileRows(), QStringList{"plain.txt"});
    }

    void atTheRootTheRootRowIsTheCurrentRow()
    {
        Sidebar bar;
        bar.dirs.setDirectory(QStringLiteral("/"));
        // QDir::Hidden is not among the flags, so dot directories are left out here, as they must
        // be in the rows. The sort below repeats the order expected of the list, which ignores
        // case.
        QStringList names = QDir(QStringLiteral("/")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        QStringList paths{QStringLiteral("/")};
        for (const QString &name : names)
            paths << QLatin1Char('/') + name;
        QCOMPARE(bar.dirs.item(0)->text(), u"/");
        QCOMPARE(bar.paths(), paths);
        QCOMPARE(bar.dirs.currentRow(), 0);
        QCOMPARE(bar.dirs.selectedPath(), u"/");
        QCOMPARE(bar.files.directory(), u"/");
    }

    void eachRowIsIndentedFurtherThanTheOneAbove()
    {
        Sidebar bar;
        QVERIFY(bar.make({"a/b/c/", "a/b/d/"}));
        bar.dirs.setDirectory(bar.path("a/b"));
        QVERIFY(QTest::qWaitForWindowExposed(&bar.dirs));
        // The highlight of a selected row would differ from the background at the row's edge and
        // count as ink, so the selection is taken away before the picture is made.
        bar.dirs.setCurrentItem(nullptr);
        const QImage image = bar.dirs.viewport()->grab().toImage();
        const QRgb background = bar.dirs.palette().color(QPalette::Base).rgb();
        QList<int> ink;
        for (int row = 0; row < bar.dirs.count(); ++row)
            ink << leftmostInk(image, bar.dirs.visualItemRect(bar.dirs.item(row)), background);
        const int current = bar.rowOf(bar.path("a/b"));
        for (int row = 1; row <= current; ++row)
            QVERIFY2(ink.at(row) > ink.at(row - 1), qPrintable(QString::number(row)));
        // The first sub-directory is one step deeper than the current row. The two
        // sub-directories, c and d, share a depth, so their ink must start in the same column.
        QVERIFY(ink.at(current + 1) > ink.at(current));
        QCOMPARE(ink.at(current + 2), ink.at(current + 1));
    }

    void rowsAreSixteenPixelsHigh()
    {
        Sidebar bar;
        QVERIFY(bar.make({"a/"}));
        bar.dirs.setDirectory(bar.path("a"));
        QVERIFY(QTest::qWaitForWindowExposed(&bar.dirs));
        QCOMPARE(bar.dirs.visualItemRect(bar.dirs.item(0)).height(), 16);
        // The height alone would not show a gap between rows, so the next row must also start
        // exactly 16 pixels below the first.
        QCOMPARE(bar.dirs.visualItemRect(bar.dirs.item(1)).top(),
                 bar.dirs.visualItemRect(bar.dirs.item(0)).top() + 16);
    }

    void selectingARowChangesNothing()
    {
        Sidebar bar;
        QVERIFY(bar.make({"a/b/", "a/c/"}));
        bar.dirs.setDirectory(bar.path("a"));
        QVERIFY(QTest::qWaitForWindowExposed(&bar.dirs));
        QSignalSpy changes(&bar.dirs, &DirectoryList::directoryChanged);
        QTest::mouseClick(
            bar.dirs.viewport(), Qt::LeftButton, {},
            bar.dirs.visualItemRect(bar.dirs.item(bar.rowOf(bar.path("a/b")))).center());
        // The key goes on from the clicked a/b to a/c, so selection by mouse and by keyboard have
        // both happened before the directory is compared.
        QTest::keyClick(&bar.dirs, Qt::Key_Down);
        QCOMPARE(bar.dirs.selectedPath(), bar.path("a/c"));
        QCOMPARE(bar.dirs.directory(), bar.path("a"));
        QCOMPARE(bar.files.directory(), bar.path("a"));
        QCOMPARE(changes.count(), 0);
    }

    void doubleClickRunsTheHandlerOnTheOldTree_data()
    {
        QTest::addColumn<bool>("handlerAgrees");
        QTest::newRow("the handler agrees: the lists change into the row") << true;
        QTest::newRow("the handler refuses: the directory stays") << false;
    }
    void doubleClickRunsTheHandlerOnTheOldTree()
    {
        QFETCH(bool, handlerAgrees);
        Sidebar bar;
        QVERIFY(bar.make({"a/b/", "a/c/", "a/top.txt", "a/b/inner.txt"}));
        bar.dirs.setDirectory(bar.path("a"));
        QVERIFY(QTest::qWaitForWindowExposed(&bar.dirs));
        const QStringList oldRows = bar.paths();
        QStringList seenRows;
        QString seenDirectory;
        QString seenSelected;
        QString seenFileDirectory;
        int calls = 0;
        // The handler copies what it sees while it runs, because the lists may have moved by the
        // time doubleClick() returns. It captures by reference, so the variables must outlive the
        // click.
        bar.dirs.setDoubleClickHandler([&] {
            ++calls;
            seenRows = bar.paths();
            seenDirectory = bar.dirs.directory();
            seenSelected = bar.dirs.selectedPath();
            seenFileDirectory = bar.files.directory();
            return handlerAgrees;
        });
        QSignalSpy changes(&bar.dirs, &DirectoryList::directoryChanged);

        bar.doubleClick(bar.rowOf(bar.path("a/b")));

        QCOMPARE(calls, 1);
        // During the handler the old rows and directory still stand, but the clicked row is
        // already selected. A handler can therefore ask selectedPath() where the move would go.
        QCOMPARE(seenRows, oldRows);
        QCOMPARE(seenDirectory, bar.path("a"));
        QCOMPARE(seenSelected, bar.path("a/b"));
        QCOMPARE(seenFileDirectory, bar.path("a"));
        const QString now = handlerAgrees ? bar.path("a/b") : bar.path("a");
        QCOMPARE(bar.dirs.directory(), now);
        QCOMPARE(bar.files.directory(), now);
        QCOMPARE(bar.fileRows(), QStringList{handlerAgrees ? "inner.txt" : "top.txt"});
        // A refusal sends no signal; an agreed move sends exactly one, with the new directory as
        // its argument.
        QCOMPARE(changes.count(), handlerAgrees ? 1 : 0);
        if (handlerAgrees) {
            QCOMPARE(changes.at(0).at(0).toString(), now);
            QCOMPARE(bar.dirs.selectedPath(), now);
            QCOMPARE(bar.dirs.currentRow(), bar.rowOf(now));
        }
    }

    void doubleClickOnARowOfThePath_data()
    {
        QTest::addColumn<bool>("rootRow");
        QTest::newRow("the root row moves the lists to the volume's root") << true;
        QTest::newRow("a row on the way down moves the lists up to it") << false;
    }
    void doubleClickOnARowOfThePath()
    {
        QFETCH(bool, rootRow);
        Sidebar bar;
        QVERIFY(bar.make({"a/b/c/"}));
        bar.dirs.setDirectory(bar.path("a/b/c"));
        QVERIFY(QTest::qWaitForWindowExposed(&bar.dirs));
        // The root need not be "/": if the temporary directory lies on a volume of its own, it is
        // that volume's mount point. Row 0 shows the root either way.
        const QString target = rootRow ? QStorageInfo(bar.temp.path()).rootPath() : bar.path("a");
        QString seenSelected;
        bar.dirs.setDoubleClickHandler([&] {
            seenSelected = bar.dirs.selectedPath();
            return true;
        });
        bar.doubleClick(rootRow ? 0 : bar.rowOf(bar.path("a")));
        QCOMPARE(seenSelected, target);
        QCOMPARE(bar.dirs.directory(), target);
        QCOMPARE(bar.files.directory(), target);
        QCOMPARE(bar.dirs.selectedPath(), target);
    }

    void doubleClickOnTheCurrentRowLeavesTheListsAsTheyAre()
    {
        Sidebar bar;
        QVERIFY(bar.make({"a/b/", "a/one.txt"}));
        bar.dirs.setDirectory(bar.path("a"));
        QVERIFY(QTest::qWaitForWindowExposed(&bar.dirs));
        const QStringList oldRows = bar.paths();
        // Entries made after the listing act as markers: a reread of either list would add a/late
        // or late.txt to its rows.
        QVERIFY(bar.make({"a/late/", "a/late.txt"}));
        QStringList seen;
        bar.dirs.setDoubleClickHandler([&] {
            seen << bar.dirs.selectedPath();
            return true;
        });
        QSignalSpy changes(&bar.dirs, &DirectoryList::directoryChanged);

        bar.doubleClick(bar.rowOf(bar.path("a")));

        // The handler still runs, but its agreement brings no reread and no signal, since the
        // row's directory is the current one already.
        QCOMPARE(seen, QStringList{bar.path("a")});
        QCOMPARE(bar.paths(), oldRows);
        QCOMPARE(bar.fileRows(), QStringList{"one.txt"});
        QCOMPARE(bar.dirs.directory(), bar.path("a"));
        QCOMPARE(bar.dirs.selectedPath(), bar.path("a"));
        QCOMPARE(changes.count(), 0);
    }

    void enterChangesTheDirectoryWithoutTheHandler_data()
    {
        // Key and modifiers travel as plain int columns and are cast back to their Qt types for
        // keyClick().
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("Enter on the keypad") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }
    void enterChangesTheDirectoryWithoutTheHandler()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Sidebar bar;
        QVERIFY(bar.make({"a/b/", "a/c/", "a/c/found.txt"}));
        bar.dirs.setDirectory(bar.path("a"));
        QVERIFY(QTest::qWaitForWindowExposed(&bar.dirs));
        int calls = 0;
        bar.dirs.setDoubleClickHandler([&] {
            ++calls;
            return true;
        });
        // Setting the directory leaves the row of a itself current, so the two steps go to a/b and
        // then to a/c.
        QTest::keyClick(&bar.dirs, Qt::Key_Down);
        QTest::keyClick(&bar.dirs, Qt::Key_Down);
        QCOMPARE(bar.dirs.selectedPath(), bar.path("a/c"));
        QTest::keyClick(&bar.dirs, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(calls, 0);
        QCOMPARE(bar.dirs.directory(), bar.path("a/c"));
        QCOMPARE(bar.dirs.selectedPath(), bar.path("a/c"));
        QCOMPARE(bar.fileRows(), QStringList{"found.txt"});
    }

    void aRowThatCannotBeEnteredIsReported_data()
    {
        QTest::addColumn<bool>("fileInItsPlace");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QString>("message");
        QTest::newRow("a directory removed since listing, double-clicked")
            << false << false << "Directory '%1' does not exist.";
        QTest::newRow("a file standing at the row's path, double-clicked")
            << true << false << "'%1' is not a directory.";
        QTest::newRow("a directory removed since listing, Enter")
            << false << true << "Directory '%1' does not exist.";
    }
    void aRowThatCannotBeEnteredIsReported()
    {
        QFETCH(bool, fileInItsPlace);
        QFETCH(bool, byEnter);
        QFETCH(QString, message);
        Sidebar bar;
        QVERIFY(bar.make({"a/b/", "a/c/", "a/one.txt"}));
        bar.dirs.setDirectory(bar.path("a"));
        QVERIFY(QTest::qWaitForWindowExposed(&bar.dirs));
        const QStringList oldRows = bar.paths();
        int calls = 0;
        bar.dirs.setDoubleClickHandler([&] {
            ++calls;
            return true;
        });
        QSignalSpy changes(&bar.dirs, &DirectoryList::directoryChanged);
        // Only the disk changes here; the row stays in the list, which leaves a listed path that
        // can no longer be entered.
        QVERIFY(QDir(bar.path("a/b")).removeRecursively());
        if (fileInItsPlace)
            QVERIFY(bar.make({"a/b"}));
        // Set up before the click or key, since the texts are compared right after it, without a
        // wait.
        const ErrorBoxWatcher boxes;

        const int row = bar.rowOf(bar.path("a/b"));
        if (byEnter) {
            bar.dirs.setCurrentRow(row);
            QTest::keyClick(&bar.dirs, Qt::Key_Return);
        } else {
            bar.doubleClick(row);
        }

        QCOMPARE(boxes.texts(), QStringList{message.arg(bar.path("a/b"))});
        QCOMPARE(boxes.icons(), QList<QMessageBox::Icon>{QMessageBox::Critical});
        // A double click runs the handler even though the move then fails; Enter does not call it
        // at all.
        QCOMPARE(calls, byEnter ? 0 : 1);
        QCOMPARE(bar.dirs.directory(), bar.path("a"));
        QCOMPARE(bar.paths(), oldRows);
        QCOMPARE(bar.files.directory(), bar.path("a"));
        QCOMPARE(bar.fileRows(), QStringList{"one.txt"});
        QCOMPARE(changes.count(), 0);
    }

    void settingADirectoryThatCannotBeEnteredChangesNothing()
    {
        Sidebar bar;
        QVERIFY(bar.make({"a/b/", "a/one.txt", "plain.txt"}));
        bar.dirs.setDirectory(bar.path("a"));
        const QStringList oldRows = bar.paths();
        QSignalSpy changes(&bar.dirs, &DirectoryList::directoryChanged);
        // Called directly, setDirectory() reports through AppError instead of a message box. The
        // checks below show that the throw leaves rows, selection and files untouched, both for a
        // missing path and for a plain file.
        QVERIFY_THROWS_EXCEPTION(AppError, bar.dirs.setDirectory(bar.path("missing")));
        QVERIFY_THROWS_EXCEPTION(AppError, bar.dirs.setDirectory(bar.path("plain.txt")));
        QCOMPARE(bar.dirs.directory(), bar.path("a"));
        QCOMPARE(bar.paths(), oldRows);
        QCOMPARE(bar.dirs.selectedPath(), bar.path("a"));
        QCOMPARE(bar.fileRows(), QStringList{"one.txt"});
        QCOMPARE(changes.count(), 0);
    }

    void startsInTheProcessCurrentDirectory()
    {
        QTemporaryDir temp;
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(temp.path()));
        // The directory is fixed at construction: the process has moved back before the list is
        // asked. Moving back ahead of the comparisons matters too, since a failed QCOMPARE returns
        // at once and would leave later tests in a removed directory.
        const DirectoryList list;
        QDir::setCurrent(before);
        QCOMPARE(list.directory(), temp.path());
        QCOMPARE(list.selectedPath(), temp.path());
    }
};

QTEST_MAIN(TestDirectoryList)
#include "tst_directorylist.moc"
