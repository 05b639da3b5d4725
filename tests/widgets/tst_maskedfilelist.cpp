/*
 * Checks which names a MaskedFileList shows for a directory and a mask, when it reads the disk
 * again, and what it signals for clicks and keys. The disk is read on a change of directory or
 * mask and on reread(), so files made in between stay unseen until then. Paths are compared in
 * cleaned form, so another spelling of the same directory is no change. A reading leaves no row
 * selected, and selectedName() is then empty.
 */
#include "widgets/maskedfilelist.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Names ending in '/' are made as directories, others as files.
[[nodiscard]] bool makeEntries(const QString &dir, const QStringList &names)
{
    for (const QString &name : names) {
        const QString path = dir + QLatin1Char('/') + name;
        // A file's parents are made first, so "sub/inner.txt" needs no "sub/" ahead of it. If
        // mkpath() fails, the && keeps the file from being tried.
        const bool made =
            name.endsWith(QLatin1Char('/'))
                ? QDir().mkpath(path)
                : QDir().mkpath(QFileInfo(path).path()) && QFile(path).open(QIODevice::WriteOnly);
        if (!made) {
            qWarning("cannot make %s", qPrintable(path));
            return false;
        }
    }
    return true;
}

QStringList rowsOf(const QListWidget &list)
{
    QStringList rows;
    for (int i = 0; i < list.count(); ++i)
        rows << list.item(i)->text();
    return rows;
}

QPoint centreOfRow(const QListWidget &list, int row)
{
    // The point is in viewport coordinates, which is why the tests send their clicks to
    // list.viewport() and not to the list.
    return list.visualItemRect(list.item(row)).center();
}

} // namespace

class TestMaskedFileList final : public QObject
{
    Q_OBJECT

public:
    // The attribute has to be set before the application object exists, which is when QTEST_MAIN
    // calls this.
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private Q_SLOTS:
    void listing_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QStringList>("rows");
        // The mask must cover the whole name: x.txt.bak goes on after .txt and the name txt has no
        // dot, so neither is listed.
        QTest::newRow("the mask matches without regard to case, rows sorted without case")
            << QStringList{"b.txt", "A.TXT", "c.Txt", "notes.md", "x.txt.bak", "txt"} << "*.txt"
            << QStringList{"A.TXT", "b.txt", "c.Txt"};
        // The name .TXT fits *.txt with nothing in place of the star, so it is the leading dot,
        // the mark of a hidden file, that keeps it out.
        QTest::newRow("hidden files are left out")
            << QStringList{".hidden.txt", ".TXT", "seen.txt"} << "*.txt" << QStringList{"seen.txt"};
        QTest::newRow("a directory named like a text file is left out")
            << QStringList{"dir.txt/", "real.txt"} << "*.txt" << QStringList{"real.txt"};
        QTest::newRow("files of sub-directories are not listed")
            << QStringList{"sub/inner.txt", "top.txt"} << "*.txt" << QStringList{"top.txt"};
        // Without case A.txt and a.txt are equal, so a comparison with case has to break the tie:
        // 'A' is 65 and 'a' is 97. Sorting by character code alone would put B.txt between them.
        // The row needs a file system that tells case apart.
        QTest::newRow("names that differ only in case both show, capitals first")
            << QStringList{"a.txt", "B.txt", "A.txt"} << "*.txt"
            << QStringList{"A.txt", "a.txt", "B.txt"};
        // These names have no case to ignore before the extension. 小 is U+5C0F and 第 is U+7B2C, so
        // the expected order agrees with the code points.
        QTest::newRow("Chinese names are listed bare")
            << QStringList{"小说.txt", "第二卷.TXT"} << "*.txt"
            << QStringList{"小说.txt", "第二卷.TXT"};
        // The rows form one sorted list and not a group for each pattern: a.md comes first
        // although *.md is the second pattern.
        QTest::newRow("patterns separated by a semicolon each match")
            << QStringList{"b.txt", "a.md", "c.ini"} << "*.txt;*.md"
            << QStringList{"a.md", "b.txt"};
        QTest::newRow("an empty directory lists nothing")
            << QStringList{} << "*.txt" << QStringList{};
    }
    void listing()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, mask);
        QFETCH(QStringList, rows);
        QTemporaryDir temp;
        QVERIFY(makeEntries(temp.path(), entries));
        MaskedFileList list;
        list.setMask(mask);
        list.setDirectory(temp.path());
        QCOMPARE(rowsOf(list), rows);
    }

    void readOnlyFilesAreListed()
    {
        QTemporaryDir temp;
        QVERIFY(makeEntries(temp.path(), {"locked.txt"}));
        // Only the owner's read permission is left, so a listing that asked for writable files
        // would drop this one.
        QVERIFY(QFile::setPermissions(temp.filePath("locked.txt"), QFileDevice::ReadOwner));
        MaskedFileList list;
        list.setMask(QStringLiteral("*.txt"));
        list.setDirectory(temp.path());
        QCOMPARE(rowsOf(list), QStringList{"locked.txt"});
    }

    void directoryHasNoTrailingSeparator_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("directory");
        QTest::newRow("a trailing separator is dropped") << "sub/"
                                                         << "sub";
        QTest::newRow("doubled separators become one") << "sub//deeper"
                                                       << "sub/deeper";
    }
    void directoryHasNoTrailingSeparator()
    {
        QFETCH(QString, given);
        QFETCH(QString, directory);
        QTemporaryDir temp;
        QVERIFY(makeEntries(temp.path(), {"sub/deeper/"}));
        MaskedFileList list;
        list.setDirectory(temp.path() + QLatin1Char('/') + given);
        QCOMPARE(list.directory(), temp.path() + QLatin1Char('/') + directory);
    }

    void rootKeepsItsSeparator()
    {
        MaskedFileList list;
        // Dropping the trailing separator here would leave an empty path, so the root is the
        // exception to the rule tested above.
        list.setDirectory(QStringLiteral("/"));
        QCOMPARE(list.directory(), u"/");
    }

    void rereadsOnlyForADifferentDirectory()
    {
        QTemporaryDir temp;
        QVERIFY(makeEntries(temp.path(), {"a.txt", "sub/"}));
        MaskedFileList list;
        list.setMask(QStringLiteral("*.txt"));
        list.setDirectory(temp.path());
        list.setCurrentRow(0);
        QVERIFY(makeEntries(temp.path(), {"b.txt"}));

        // The same directory spelled with a closing slash: nothing is reread, so b.txt stays
        // unseen and the selected row survives.
        list.setDirectory(temp.path() + QStringLiteral("/"));
        QCOMPARE(rowsOf(list), QStringList{"a.txt"});
        QCOMPARE(list.selectedName(), u"a.txt");

        list.reread();
        QCOMPARE(rowsOf(list), (QStringList{"a.txt", "b.txt"}));

        QVERIFY(makeEntries(temp.path(), {"c.txt"}));
        // Going to sub and back changes the directory twice, so c.txt is found on the return
        // without a call to reread().
        list.setDirectory(temp.filePath("sub"));
        QCOMPARE(rowsOf(list), QStringList{});
        list.setDirectory(temp.path());
        QCOMPARE(rowsOf(list), (QStringList{"a.txt", "b.txt", "c.txt"}));
    }

    void changingTheMaskRereads()
    {
        QTemporaryDir temp;
        QVERIFY(makeEntries(temp.path(), {"a.txt", "b.md"}));
        MaskedFileList list;
        list.setMask(QStringLiteral("*.txt"));
        list.setDirectory(temp.path());
        // The new mask takes effect at once, with no reread() after it. Its capitals also show
        // that the case of the mask itself is ignored, since it finds b.md.
        list.setMask(QStringLiteral("*.MD"));
        QCOMPARE(rowsOf(list), QStringList{"b.md"});
    }

    void noRowSelectedAfterReading()
    {
        QTemporaryDir temp;
        QVERIFY(makeEntries(temp.path(), {"a.txt", "b.txt", "sub/c.txt"}));
        MaskedFileList list;
        list.setMask(QStringLiteral("*.txt"));
        list.setDirectory(temp.path());
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Checked after the window is exposed, so that a row selected by the mere showing of the
        // list would be noticed too.
        QVERIFY(list.selectedItems().isEmpty());
        QCOMPARE(list.selectedName(), QString());

        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centreOfRow(list, 1));
        QCOMPARE(list.selectedName(), u"b.txt");

        list.reread();
        QVERIFY(list.selectedItems().isEmpty());
        // A row is selected again first; otherwise the empty selection after setDirectory() would
        // prove nothing.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centreOfRow(list, 0));
        list.setDirectory(temp.filePath("sub"));
        QVERIFY(list.selectedItems().isEmpty());
        QCOMPARE(list.selectedName(), QString());
    }

    void atMostOneRowIsSelected()
    {
        QTemporaryDir temp;
        QVERIFY(makeEntries(temp.path(), {"a.txt", "b.txt"}));
        MaskedFileList list;
        list.setMask(QStringLiteral("*.txt"));
        list.setDirectory(temp.path());
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centreOfRow(list, 0));
        // In a list with extended selection, Ctrl and a click would add the second row and
        // Shift+Up would stretch the range. Here one row must be left at the end.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier,
                          centreOfRow(list, 1));
        QTest::keyClick(&list, Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(list.selectedItems().size(), 1);
    }

    void rowsAreSixteenPixelsHigh()
    {
        QTemporaryDir temp;
        QVERIFY(makeEntries(temp.path(), {"a.txt", "b.txt"}));
        MaskedFileList list;
        list.setMask(QStringLiteral("*.txt"));
        list.setDirectory(temp.path());
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCOMPARE(list.visualItemRect(list.item(0)).height(), 16);
        // Tops 16 pixels apart show that the rows follow each other without a gap, which the
        // height alone would not.
        QCOMPARE(list.visualItemRect(list.item(1)).top(),
                 list.visualItemRect(list.item(0)).top() + 16);
    }

    void doubleClickIsSignalledWithTheRowSelected_data()
    {
        QTest::addColumn<bool>("onRow");
        QTest::addColumn<QString>("selectedAtSignal");
        QTest::newRow("on a row, which is then selected") << true << "b.txt";
        QTest::newRow("below the rows, nothing selected") << false << "";
    }
    void doubleClickIsSignalledWithTheRowSelected()
    {
        QFETCH(bool, onRow);
        QFETCH(QString, selectedAtSignal);
        QTemporaryDir temp;
        QVERIFY(makeEntries(temp.path(), {"a.txt", "b.txt"}));
        MaskedFileList list;
        list.resize(200, 200);
        list.setMask(QStringLiteral("*.txt"));
        list.setDirectory(temp.path());
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QStringList seen;
        // The name is read inside the slot, because what counts is the selection at the moment of
        // the signal and not after the click is over.
        connect(&list, &MaskedFileList::doubleClicked, this, [&] { seen << list.selectedName(); });
        // Two rows of 16 pixels end near y = 32, so y = 150 in a list 200 pixels high falls on the
        // empty area below them.
        const QPoint at = onRow ? centreOfRow(list, 1) : QPoint(20, 150);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
        // A single entry shows that the signal came exactly once; an empty text in it means that
        // no row was selected.
        QCOMPARE(seen, QStringList{selectedAtSignal});
    }

    void typedCharactersComeBeforeTheListActs()
    {
        QTemporaryDir temp;
        QVERIFY(makeEntries(temp.path(), {"a.txt", "b.txt"}));
        MaskedFileList list;
        list.setMask(QStringLiteral("*.txt"));
        list.setDirectory(temp.path());
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.setCurrentRow(0);
        QList<QChar> typed;
        QList<int> rowAtSignal;
        // Records the current row along with the character, to show that a listener hears of the
        // key before the list moves.
        connect(&list, &MaskedFileList::characterTyped, this, [&](QChar ch) {
            typed << ch;
            rowAtSignal << list.currentRow();
        });

        // The signal comes while row 0, a.txt, is still current. After it the list's own search by
        // typed letter runs and goes to row 1, b.txt.
        QTest::keyClick(&list, Qt::Key_B);
        QCOMPARE(typed, QList<QChar>{QLatin1Char('b')});
        QCOMPARE(rowAtSignal, QList<int>{0});
        QCOMPARE(list.currentRow(), 1);

        // Return and the keypad's Enter are both reported as a carriage return, and neither moves
        // the selection away from b.txt.
        QTest::keyClick(&list, Qt::Key_Return);
        QTest::keyClick(&list, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(typed, (QList<QChar>{QLatin1Char('b'), QLatin1Char('\r'), QLatin1Char('\r')}));
        QCOMPARE(list.selectedName(), u"b.txt");
    }
};

QTEST_MAIN(TestMaskedFileList)
#include "tst_maskedfilelist.moc"
