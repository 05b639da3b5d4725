/*
 * Checks, on Linux, that a QFileDialog limited by watchFolderOnlyWhileShown() holds no inotify
 * watch on its folder while hidden, yet follows the folder while shown. The watch is looked up by
 * inode in the kernel's own record under /proc, and the rows are counted in the dialog's list
 * view. The dialog reads its folder in the background, so a test waits for the rows before it asks
 * about the watch.
 */
#include "settings/configfile.h"
#include "support/filebytes.h"
#include "widgets/dialogfolderwatch.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

// Whether this process's inotify instances watch the folder: what makes the kernel send a
// change notice for every file replaced in it.
bool watched(const QString &folder)
{
    struct stat status;
    if (::stat(QFile::encodeName(folder).constData(), &status) != 0)
        return false;
    // fdinfo prints a watched inode in hexadecimal, so inode 255 is sought as "ino:ff ". The
    // closing space keeps it from matching a longer number such as ff0.
    const QByteArray inode = "ino:" + QByteArray::number(qulonglong(status.st_ino), 16) + ' ';
    const QDir fds(QStringLiteral("/proc/self/fdinfo"));
    for (const QString &fd : fds.entryList(QDir::Files)) {
        QFile info(fds.filePath(fd));
        if (info.open(QIODevice::ReadOnly) && info.readAll().contains(inode))
            return true;
    }
    return false;
}

int listedRows(QFileDialog &dialog)
{
    // The view's root index stands for the folder shown, so its row count is the number of entries
    // there; -1 means the dialog has no such view.
    auto *view = dialog.findChild<QListView *>(QStringLiteral("listView"));
    return view ? view->model()->rowCount(view->rootIndex()) : -1;
}

} // namespace

class TestDialogFolderWatch final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theHiddenDialogWatchesNothing_data()
    {
        QTest::addColumn<bool>("limited");
        // This row proves that watched() can find a watch at all; without it the limited row could
        // pass on a helper that sees nothing.
        QTest::newRow("Qt's dialog alone watches its folder while hidden") << false;
        QTest::newRow("limited, the hidden dialog watches nothing") << true;
    }
    void theHiddenDialogWatchesNothing()
    {
        QFETCH(bool, limited);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("a.txt")), "a"));
        QFileDialog dialog(nullptr, QString(), dir.path());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        if (limited)
            watchFolderOnlyWhileShown(&dialog);
        // The folder is read in the background; once it is in, the watch, if any, stands.
        QTRY_COMPARE(listedRows(dialog), 1);
        QCOMPARE(watched(dir.path()), !limited);
    }

    void theShownDialogFollowsItsFolder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("a.txt")), "a"));
        QFileDialog dialog(nullptr, QString(), dir.path());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        watchFolderOnlyWhileShown(&dialog);
        QTRY_COMPARE(listedRows(dialog), 1);
        // Config.ini replaced beside it while hidden, and a new book put there.
        ConfigFile(dir.filePath(QStringLiteral("Config.ini")))
            .WriteValue(QStringLiteral("Config"), QStringLiteral("Page"), QStringLiteral("2"));
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("b.txt")), "b"));
        QVERIFY(!watched(dir.path()));

        dialog.show();
        // a.txt, Config.ini and b.txt make three: what was put there while the dialog was hidden
        // must turn up once it is shown.
        QTRY_COMPARE(listedRows(dialog), 3);
        QTRY_VERIFY(watched(dir.path()));
        QVERIFY(writeBytes(dir.filePath(QStringLiteral("c.txt")), "c"));
        QTRY_COMPARE(listedRows(dialog), 4);
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("a.txt"))));
        QTRY_COMPARE(listedRows(dialog), 3);

        dialog.hide();
        // There is no wait here, so the watch must be gone by the time hide() returns.
        QVERIFY(!watched(dir.path()));
    }
};

QTEST_MAIN(TestDialogFolderWatch)
#include "tst_dialogfolderwatch.moc"
