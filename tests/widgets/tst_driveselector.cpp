/*
 * Checks a selector of volumes against readyVolumes() and against the DirectoryList it is linked
 * to. Control goes both ways: a new directory in the list makes the selector show that directory's
 * volume, and a volume picked in the popup moves the list, and a linked file list with it, to the
 * place last used on that volume. Volumes are told apart by their root path, which the selector
 * keeps as item data.
 */
#include "base/filesystem.h"
#include "widgets/directorylist.h"
#include "widgets/driveselector.h"
#include "widgets/maskedfilelist.h"

#include <QAbstractItemView>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

class TestDriveSelector final : public QObject
{
    Q_OBJECT

public:
    static void initMain() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

private Q_SLOTS:
    void offersTheReadyVolumesByTheirRoots()
    {
        const DriveSelector selector;
        const QList<Volume> volumes = readyVolumes();
        // The count is compared first, so that volumes.at(i) stays in range below. Item i is held
        // against volume i, so the order must agree as well.
        QCOMPARE(selector.count(), volumes.size());
        for (int i = 0; i < selector.count(); ++i) {
            QCOMPARE(selector.itemData(i).toString(), volumes.at(i).root);
            QCOMPARE(selector.itemText(i), volumeCaption(volumes.at(i)));
        }
        const int root = selector.findData(QStringLiteral("/"));
        QVERIFY(root >= 0);
        QVERIFY(selector.itemText(root).startsWith(u'/'));
    }

    void followsTheDirectoryList()
    {
        QTemporaryDir temp;
        QVERIFY(QDir(temp.path()).mkpath(QStringLiteral("a/b")));
        DirectoryList list;
        DriveSelector selector;
        selector.setDirectoryList(&list);
        // Linking alone must bring the selector to the list's volume; the list has not changed
        // directory since.
        QCOMPARE(selector.currentData().toString(), QStorageInfo(list.directory()).rootPath());

        list.setDirectory(QStringLiteral("/"));
        QCOMPARE(selector.currentData().toString(), u"/");
        // Shown no volume at all, the selector must come back to the list's.
        selector.setCurrentIndex(-1);
        list.setDirectory(temp.path() + QStringLiteral("/a/b"));
        QCOMPARE(selector.currentData().toString(), QStorageInfo(temp.path()).rootPath());
    }

    // Choosing the volume shown keeps the place; a place removed since gives the root.
    void choosingAVolumeMovesTheListsToItsCurrentDirectory()
    {
        QTemporaryDir temp;
        QVERIFY(QDir(temp.path()).mkpath(QStringLiteral("a/b")));
        const QString deep = temp.path() + QStringLiteral("/a/b");
        MaskedFileList files;
        DirectoryList list;
        list.setFileList(&files);
        list.setDirectory(deep);
        DriveSelector selector;
        selector.setDirectoryList(&list);
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector));
        const QString root = QStorageInfo(temp.path()).rootPath();

        // The volume picked is the one already shown, so the lists must stay in a/b and not jump
        // to the root.
        choose(selector, root);
        QCOMPARE(list.directory(), deep);
        QCOMPARE(files.directory(), deep);
        QCOMPARE(selector.currentData().toString(), root);

        // A place removed since is forgotten.
        QVERIFY(QDir(deep).removeRecursively());
        // The same pick as before, but the remembered directory is gone now, so the lists must
        // land on the root.
        choose(selector, root);
        QCOMPARE(list.directory(), root);
        QCOMPARE(list.selectedPath(), root);
        QCOMPARE(files.directory(), root);
    }

    // Another volume goes to its own place (its root at first), and coming back returns.

    void eachVolumeKeepsItsOwnCurrentDirectory()
    {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        MaskedFileList files;
        DirectoryList list;
        list.setFileList(&files);
        list.setDirectory(temp.path());
        DriveSelector selector;
        selector.setDirectoryList(&list);
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector));
        const QString root = QStorageInfo(temp.path()).rootPath();
        const QString other = otherVolume(selector, root);
        if (other.isEmpty())
            QSKIP("a single ready volume here");

        choose(selector, other);
        QCOMPARE(list.directory(), other);
        QCOMPARE(files.directory(), other);
        QCOMPARE(selector.currentData().toString(), other);
        // Leaving for the other volume must not lose the first one's place: back on it, the list
        // stands in temp.path() and not at the root.
        choose(selector, root);
        QCOMPARE(list.directory(), temp.path());
        QCOMPARE(selector.currentData().toString(), root);
    }

private:
    // The user's way: the drop-down list opened, the volume's row picked with the keyboard.
    static void choose(DriveSelector &selector, const QString &root)
    {
        selector.showPopup();
        QAbstractItemView *popup = selector.view();
        // The popup may need several turns of the event loop to open and to close. Waiting for
        // both means the caller can compare directories as soon as this returns.
        QTRY_VERIFY(popup->isVisible());
        // The row is looked up by its item data, the root path, and not by its caption. The index
        // has to come from the popup's own model, where the row number is the same as in the
        // selector.
        popup->setCurrentIndex(popup->model()->index(selector.findData(root), 0));
        QTest::keyClick(popup, Qt::Key_Return);
        QTRY_VERIFY(!popup->isVisible());
    }

    static QString otherVolume(const DriveSelector &selector, const QString &root)
    {
        for (int i = 0; i < selector.count(); ++i) {
            const QString candidate = selector.itemData(i).toString();
            // A volume can be mounted on a single file, which a directory list could not enter, so
            // the root must be a directory. An empty result tells the caller to skip the test.
            if (candidate != root && QFileInfo(candidate).isDir())
                return candidate;
        }
        return {};
    }
};

QTEST_MAIN(TestDriveSelector)
#include "tst_driveselector.moc"
