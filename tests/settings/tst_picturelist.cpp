/*
 * Builds a picture folder from raw bytes in a temporary directory and checks the names
 * pictureNames reports for it. Each data row gives the bytes of the folder and of one picture,
 * while the path asked for and the names expected are the same in both rows.
 */
#include "settings/picturelist.h"
#include "support/rawnames.h"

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
        const QByteArray pictures = QFile::encodeName(dir.path()) + '/' + folder + "/BGImage/";
        QVERIFY(makeRawDirectory(QFile::encodeName(dir.path()) + '/' + folder));
        QVERIFY(makeRawDirectory(pictures));
        // The upper-case Sky.JPG must come back as sky.jpg, and notes.txt must be left out for its
        // ending.
        for (const QByteArray &name :
             {QByteArray("Sky.JPG"), QByteArray(".hidden.jpg"), picture, QByteArray("notes.txt")})
            QVERIFY(makeRawFile(pictures + name, "jpeg"));
        QVERIFY(makeRawDirectory(pictures + "folder.jpg"));
        QCOMPARE(::mkfifo((pictures + "pipe.jpg").constData(), 0644), 0);
        // The link's target does not exist, so a listing that follows links would lose this entry.
        QCOMPARE(::symlink("gone", (pictures + "broken.jpg").constData()), 0);
        QStringList names = pictureNames(dir.path() + u"/程序/BGImage"_s);
        // Removed before the comparison, since a failing QCOMPARE returns at once and would skip
        // the removal.
        QVERIFY(removeRawTree(QFile::encodeName(dir.path()) + '/' + folder));
        names.sort();
        QCOMPARE(names, (QStringList{u".hidden.jpg"_s, u"broken.jpg"_s, u"pipe.jpg"_s, u"sky.jpg"_s,
                                     u"背景.jpg"_s}));
    }
};

QTEST_GUILESS_MAIN(TestPictureList)
#include "tst_picturelist.moc"
