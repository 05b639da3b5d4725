/*
 * Builds picture folders in a temporary directory and compares what pictureNames returns for one
 * folder, then for a list of folders. Entries are made through raw byte paths, so a name on disk
 * need not be valid UTF-8, while the lookup takes ordinary QString paths. Results are sorted
 * before the full comparison, so the order within one folder is left open.
 */
#include "settings/picturelist.h"
#include "support/rawnames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestPictureList final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every kind of entry but a folder counts, as do hidden names. The names of the folder (程序)
    // and of a picture (背景) may be GBK bytes that are no UTF-8.
    void listsTheJpegFilesInSmallLetters_data()
    {
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QByteArray>("picture");
        QTest::newRow("UTF-8 names") << QByteArray("程序") << QByteArray("背景.jpg");
        QTest::newRow("GBK names")
            << QByteArray("\xb3\xcc\xd0\xf2") << QByteArray("\xb1\xb3\xbe\xb0.jpg");
    }
    void listsTheJpegFilesInSmallLetters()
    {
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, picture);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The path stays in bytes because a QString could not carry the GBK names to the disk
        // unchanged.
        const QByteArray pictures = QFile::encodeName(dir.path()) + '/' + folder + "/BGImage/";
        QVERIFY(makeRawDirectory(QFile::encodeName(dir.path()) + '/' + folder));
        QVERIFY(makeRawDirectory(pictures));
        for (const QByteArray &name :
             {QByteArray("Sky.JPG"), QByteArray(".hidden.jpg"), picture, QByteArray("notes.txt")})
            QVERIFY(makeRawFile(pictures + name, "jpeg"));
        QVERIFY(makeRawDirectory(pictures + "folder.jpg"));
        // A pipe and a dangling link have no picture data to read, yet both must be listed by
        // name.
        QCOMPARE(::mkfifo((pictures + "pipe.jpg").constData(), 0644), 0);
        QCOMPARE(::symlink("gone", (pictures + "broken.jpg").constData()), 0);
        // Both rows ask for the same Unicode path, so in the GBK row the folder must be found
        // although its bytes differ.
        QStringList names = pictureNames(dir.path() + u"/程序/BGImage"_s);
        // Removal by raw bytes comes before the comparison, since a failing QCOMPARE returns at
        // once and would skip it.
        QVERIFY(removeRawTree(QFile::encodeName(dir.path()) + '/' + folder));
        names.sort();
        QCOMPARE(names, (QStringList{u".hidden.jpg"_s, u"broken.jpg"_s, u"pipe.jpg"_s, u"sky.jpg"_s,
                                     u"背景.jpg"_s}));
    }

    // The user's folder comes first; a folder that does not exist adds nothing.
    void listsEachNameOnceInTheOrderOfTheFolders()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString user = dir.filePath(u"user"_s);
        const QString own = dir.filePath(u"own"_s);
        QVERIFY(QDir().mkpath(user) && QDir().mkpath(own));
        QVERIFY(makeRawFile(QFile::encodeName(user + u"/Mine.jpg"_s), "jpeg"));
        QVERIFY(makeRawFile(QFile::encodeName(user + u"/SKY.jpg"_s), "jpeg"));
        QVERIFY(makeRawFile(QFile::encodeName(own + u"/sky.jpg"_s), "jpeg"));
        QVERIFY(makeRawFile(QFile::encodeName(own + u"/paper.jpg"_s), "jpeg"));
        QStringList names = pictureNames(QStringList{user, dir.filePath(u"gone"_s), own});
        // Four files give three names, as SKY.jpg and sky.jpg both become sky.jpg. With paper.jpg
        // last, sky.jpg must have taken its place from the user's folder.
        QCOMPARE(names.size(), 3);
        QCOMPARE(names.last(), u"paper.jpg"_s);
        names.sort();
        QCOMPARE(names, (QStringList{u"mine.jpg"_s, u"paper.jpg"_s, u"sky.jpg"_s}));
    }
};

QTEST_GUILESS_MAIN(TestPictureList)
#include "tst_picturelist.moc"
