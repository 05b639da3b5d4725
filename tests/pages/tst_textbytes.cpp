#include "pages/textbytes.h"
#include "testfiles.h"

#include <QTest>
#include <unistd.h>

// The reading of a book in pieces that chapters and search share.
class TestTextBytes final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_files.isValid()); }

    // Each piece begins where a character begins, known from the byte before it alone.
    void piecesBeginWhereACharacterDoes_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<LineTail>("tail");
        QTest::newRow("after LF") << QByteArray(999, 'a') << QByteArray("\n") << LineTail::Lf;
        QTest::newRow("after a lone CR")
            << QByteArray(999, 'a') << QByteArray("\r") << LineTail::Cr;
        // The LF of a CR LF may begin a piece; it then adds nothing to the line end.
        QTest::newRow("between CR and LF")
            << QByteArray(1000, 'a') << QByteArray("\r\n") << LineTail::Cr;
        // With no line end for a piece's length, the cut follows a character of its own.
        QTest::newRow("inside a line too long to wait for")
            << QByteArray("\xD6\xD0\xCE\xC4 ") << QByteArray() << LineTail::Other;
    }

    void piecesBeginWhereACharacterDoes()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, lineEnd);
        QFETCH(LineTail, tail);
        QByteArray bytes;
        while (bytes.size() < (3 << 20))
            bytes += line + lineEnd;
        const TextBytes text(m_files.with(bytes));
        const QList<TextPiece> pieces = text.pieces();
        QVERIFY(pieces.size() >= 2);
        QCOMPARE(pieces.front().begin, 0);
        QCOMPARE(pieces.back().end, bytes.size());
        for (qsizetype index = 1; index < pieces.size(); ++index) {
            const TextPiece &piece = pieces[index];
            QCOMPARE(piece.begin, pieces[index - 1].end);
            QCOMPARE(piece.tail, tail);
            const uchar before = uchar(bytes[piece.begin - 1]);
            QVERIFY(before < 0x30);
            QVERIFY(tail != LineTail::Cr || before == '\r');
            QVERIFY(tail != LineTail::Lf || before == '\n');
        }
    }

    // A book cut short or emptied after its pieces were listed ends where it now ends: the
    // pieces past the end are dropped and no work reads beyond it.
    void aFileCutShortWhileScannedEndsWhereItNowEnds_data()
    {
        QTest::addColumn<qint64>("keptBytes");
        QTest::newRow("emptied") << qint64(0);
        QTest::newRow("cut inside its first piece") << qint64(5000);
        QTest::newRow("cut to half") << qint64(3 << 19);
    }

    void aFileCutShortWhileScannedEndsWhereItNowEnds()
    {
        QFETCH(qint64, keptBytes);
        const QByteArray line = QByteArray("第一章 开始\r\n") + QByteArray(70, 'a') + "\r\n";
        QByteArray bytes;
        while (bytes.size() < (3 << 20))
            bytes += line;
        const QString path = m_files.with(bytes);
        TextBytes text(path);
        QList<TextPiece> pieces = text.pieces();
        QVERIFY(pieces.size() >= 3);

        QCOMPARE(::truncate(QFile::encodeName(path).constData(), keptBytes), 0);
        // The bytes each view holds past the new end.
        QList<qsizetype> beyond(pieces.size(), -1);
        text.scan(pieces, 0, [&](qsizetype index, const TextPiece &, const TextView &view) {
            beyond[index] = view.end() - qMax(view.begin(), qsizetype(keptBytes));
        });
        QCOMPARE(text.size(), keptBytes);
        QCOMPARE(pieces.isEmpty(), keptBytes == 0);
        if (!pieces.isEmpty())
            QCOMPARE(pieces.back().end, keptBytes);
        for (const qsizetype bytes : std::as_const(beyond))
            QVERIFY(bytes <= 0);
    }

    // The first NUL ends the text, wherever a piece edge falls.
    void theFirstNulEndsTheText()
    {
        QByteArray bytes;
        while (bytes.size() < (3 << 20))
            bytes += QByteArray(99, 'a') + "\n";
        const qsizetype nul = (3 << 19) + 7;
        bytes[nul] = '\0';
        bytes[nul + 100] = '\0';
        TextBytes text(m_files.with(bytes));
        QList<TextPiece> pieces = text.pieces();
        text.scan(pieces, 0, [](qsizetype, const TextPiece &, const TextView &) {});
        QCOMPARE(text.size(), nul);
        QCOMPARE(pieces.back().end, nul);
        QByteArray buffer;
        const TextView view = text.read(nul - 10, nul + 10, buffer);
        QCOMPARE(view.end(), nul);
        QVERIFY(view.endsText());
    }

private:
    TextFiles m_files;
};

QTEST_GUILESS_MAIN(TestTextBytes)
#include "tst_textbytes.moc"
