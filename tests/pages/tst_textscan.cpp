#include "pages/textscan.h"
#include "testfiles.h"

#include <QTest>
#include <unistd.h>

// The mapped reading of a book that chapters and search share.
class TestTextScan final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_files.isValid()); }

    // Without the guard each row ends the test process with SIGBUS.
    void aFileCutShortWhileMappedReadsAsBlanks_data()
    {
        QTest::addColumn<qint64>("keptBytes");
        QTest::newRow("emptied") << qint64(0);
        QTest::newRow("cut inside its second page") << qint64(5000);
        QTest::newRow("cut to half") << qint64(1 << 20);
    }

    void aFileCutShortWhileMappedReadsAsBlanks()
    {
        QFETCH(qint64, keptBytes);
        const QByteArray line = QByteArray("第一章 开始\r\n") + QByteArray(70, 'a') + "\r\n";
        QByteArray bytes;
        while (bytes.size() < (2 << 20))
            bytes += line;
        const QString path = m_files.with(bytes);
        const TextBytes text(path);
        QCOMPARE(text.size(), bytes.size());

        QCOMPARE(::truncate(QFile::encodeName(path).constData(), keptBytes), 0);
        // Every byte past the new end reads as a blank; those before it are kept.
        QCOMPARE(text.data()[text.size() - 1], uchar(' '));
        if (keptBytes > 0)
            QCOMPARE(text.data()[keptBytes - 1], uchar(bytes[keptBytes - 1]));
        // The zeros the kernel gives after the new end within its last page end the scan.
        TextCursor cursor;
        advance(text, cursor, text.size(), kNoUnitLimit);
        QVERIFY(cursor.pos >= keptBytes);
        QVERIFY(cursor.pos <= text.size());
    }

private:
    TextFiles m_files;
};

QTEST_GUILESS_MAIN(TestTextScan)
#include "tst_textscan.moc"
