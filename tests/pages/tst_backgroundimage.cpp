/*
 * Checks the CSS declaration that backgroundImageCss builds for a stored picture name, against
 * real files in a temporary directory. initTestCase lays out one BGImage folder for the name and
 * encoding tests; the tests for a GBK-named folder and for an installed program build trees of
 * their own beside it. The tests mostly turn the URL back into a path and compare that with the
 * file expected. The file system must tell upper from lower case, since sky.jpg and Sky.jpg lie
 * side by side.
 */
#include "pages/backgroundimage.h"
#include "support/rawnames.h"
#include "testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

class TestBackgroundImage final : public QObject
{
    Q_OBJECT

private:
    // The file a declaration names, read back from its URL.
    static QString namedPath(const QString &css)
    {
        const QString prefix = u"background-image:url("_s;
        // Any other shape gives an empty path, which matches no expected file and fails the
        // comparison.
        if (!css.startsWith(prefix) || !css.endsWith(u')'))
            return QString();
        const QString url = css.mid(prefix.size(), css.size() - prefix.size() - 1);
        // StrictMode refuses a malformed URL instead of mending it, so bad escaping shows up as an
        // empty path.
        return QUrl::fromEncoded(url.toLatin1(), QUrl::StrictMode).toLocalFile();
    }

    QTemporaryDir m_dir;
    // Ends in a slash, as the tests append BGImage straight to it. The blank and brackets in its
    // name need escaping too.
    QString m_appDir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_appDir = m_dir.filePath(u"my app (1)/"_s);
        QVERIFY(QDir().mkpath(m_appDir + u"BGImage"_s));
        for (const QString &name : {u"Green Paper.jpg"_s, u"sky.jpg"_s, u"Sky.jpg"_s,
                                    u"背景 (2).jpg"_s, u"a;b'c\".jpg"_s})
            QVERIFY(writeBytes(m_appDir + u"BGImage/"_s + name, "jpg"));
    }

    void namesTheFile_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("onDisk");

        QTest::newRow("an empty name names the folder") << QString() << QString();
        QTest::newRow("a name as on disk") << u"Green Paper.jpg"_s << u"Green Paper.jpg"_s;
        QTest::newRow("a lower-cased name finds the file")
            << u"green paper.jpg"_s << u"Green Paper.jpg"_s;
        // Sky.jpg would match as well without regard to case, so this row fails if the exact name
        // is not preferred.
        QTest::newRow("an exact match wins over one without regard to case")
            << u"sky.jpg"_s << u"sky.jpg"_s;
        QTest::newRow("Chinese, blanks and brackets") << u"背景 (2).JPG"_s << u"背景 (2).jpg"_s;
        QTest::newRow("CSS punctuation") << u"A;B'C\".jpg"_s << u"a;b'c\".jpg"_s;
        QTest::newRow("a missing name stays as stored") << u"Gone.jpg"_s << u"Gone.jpg"_s;
    }

    void namesTheFile()
    {
        QFETCH(QString, stored);
        QFETCH(QString, onDisk);
        const QString css = backgroundImageCss(m_appDir, stored);
        QCOMPARE(namedPath(css), m_appDir + u"BGImage/"_s + onDisk);
        // Nothing in the URL may end the CSS url() or the declaration early.
        const QString url = css.mid(21, css.size() - 22);
        // The 21 characters skipped above are "background-image:url(", and the 22 taken off the
        // length count the closing bracket too.
        for (const QChar character : u" ()'\";{}"_s)
            QVERIFY2(!url.contains(character), qPrintable(css));
    }

    // 程序 in GBK bytes, no UTF-8: the URL must carry those bytes for the browser to find it.
    void findsThePictureInAGbkNamedProgramFolder_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("a name as on disk") << u"Green Paper.jpg"_s;
        QTest::newRow("a lower-cased name") << u"green paper.jpg"_s;
    }
    void findsThePictureInAGbkNamedProgramFolder()
    {
        QFETCH(QString, stored);
        // Built as bytes, because a QString put through encodeName would not give these GBK bytes
        // back.
        const QByteArray appDir = QFile::encodeName(m_dir.path()) + "/\xb3\xcc\xd0\xf2";
        QVERIFY(makeRawDirectory(appDir));
        QVERIFY(makeRawDirectory(appDir + "/BGImage"));
        QVERIFY(makeRawFile(appDir + "/BGImage/Green Paper.jpg", "jpg"));
        const QString css = backgroundImageCss(m_dir.path() + u"/程序/"_s, stored);
        // Removed once the CSS is built and before the checks, since a failing check leaves the
        // function and the next row makes the same folder again.
        QVERIFY(removeRawTree(appDir));
        // Stops after two slashes, so the path keeps its leading one and compares with appDir as
        // it is.
        const QString prefix = u"background-image:url(file://"_s;
        QVERIFY2(css.startsWith(prefix) && css.endsWith(u')'), qPrintable(css));
        const QByteArray url = css.mid(prefix.size(), css.size() - prefix.size() - 1).toLatin1();
        // Compared as bytes: reading the path as UTF-8 would lose the GBK name.
        QCOMPARE(QByteArray::fromPercentEncoding(url), appDir + "/BGImage/Green Paper.jpg");
    }

    // Installed, the user's pictures come first and the program's own after them.
    void findsThePictureInTheUsersFolderThenThePrograms_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("named");
        QTest::newRow("a picture of the user's own")
            << u"mine.jpg"_s << u"data/kavrintxt/BGImage/Mine.jpg"_s;
        QTest::newRow("a picture of the program's that the user lacks")
            << u"paper.jpg"_s << u"usr/share/kavrintxt/BGImage/Paper.jpg"_s;
        // The program's sky.jpg matches exactly and the user's Sky.jpg only without regard to
        // case, yet the user's wins: the folder counts before the spelling.
        QTest::newRow("the user's picture takes the place of the program's of that name")
            << u"sky.jpg"_s << u"data/kavrintxt/BGImage/Sky.jpg"_s;
        QTest::newRow("a missing name is looked for among the program's")
            << u"Gone.jpg"_s << u"usr/share/kavrintxt/BGImage/Gone.jpg"_s;
    }
    void findsThePictureInTheUsersFolderThenThePrograms()
    {
        QFETCH(QString, stored);
        QFETCH(QString, named);
        const QString root = m_dir.filePath(u"installed/"_s);
        QVERIFY(QDir().mkpath(root + u"usr/bin"_s));
        for (const QString &picture :
             {u"usr/share/kavrintxt/BGImage/Paper.jpg"_s, u"usr/share/kavrintxt/BGImage/sky.jpg"_s,
              u"data/kavrintxt/BGImage/Sky.jpg"_s, u"data/kavrintxt/BGImage/Mine.jpg"_s}) {
            QVERIFY(QDir().mkpath(QFileInfo(root + picture).path()));
            QVERIFY(writeBytes(root + picture, "jpg"));
        }
        // Set before the folders are worked out, so that the user's pictures are sought in this
        // tree and not in the home of whoever runs the test. It stays set for the rest of the
        // process.
        qputenv("XDG_DATA_HOME", QFile::encodeName(root + u"data"_s));
        const ProgramFolders folders = ProgramFolders::forExecutableIn(root + u"usr/bin"_s);
        // Without the installed layout the rows below would test something else, so this stops
        // first.
        QVERIFY(folders.isInstalled());
        QCOMPARE(namedPath(backgroundImageCss(folders, stored)), root + named);
    }

    // Compares the escaped text itself, which a round trip through namedPath cannot vouch for. The
    // blank becomes %20, the brackets %28 and %29, and 背 its three UTF-8 bytes, %E8%83%8C, while
    // slashes stay.
    void urlIsPercentEncoded()
    {
        const QString css = backgroundImageCss(m_appDir, u"背景 (2).jpg"_s);
        QVERIFY2(css.startsWith(u"background-image:url(file:///"_s), qPrintable(css));
        QVERIFY2(css.endsWith(u"/my%20app%20%281%29/BGImage/%E8%83%8C%E6%99%AF%20%282%29.jpg)"_s),
                 qPrintable(css));
    }
};

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestBackgroundImage)
#include "tst_backgroundimage.moc"
