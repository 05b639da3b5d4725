#include "pages/chapterlist.h"
#include "pages/textbytes.h"
#include "pages/textcursor.h"
#include "pages/textsearch.h"
#include "referencetext.h"
#include "testfiles.h"

#include <QStringEncoder>
#include <QTest>
#include <unistd.h>

using namespace Qt::StringLiterals;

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

    // In UTF-16 the text ends at its first NUL unit: two zero bytes across two units, as a
    // letter and U+4100 give in UTF-16LE, are no NUL. The rows put it in each unit of a word.
    void aUtf16TextEndsAtItsFirstNulUnit_data()
    {
        QTest::addColumn<qsizetype>("nul");
        QTest::newRow("in the first word") << qsizetype(4);
        for (const qsizetype lane : {0, 1, 2, 3})
            QTest::addRow("past a piece edge, unit %lld of a word", qint64(lane))
                << (3 << 19) + 6 + 2 * lane;
    }
    void aUtf16TextEndsAtItsFirstNulUnit()
    {
        QFETCH(qsizetype, nul);
        QByteArray bytes = "\xFF\xFE";
        while (bytes.size() < (3 << 20))
            bytes += QStringEncoder("UTF-16LE").encode(QString(48, u'a') + u"\u4100\n"_s);
        bytes[nul] = bytes[nul + 1] = '\0';
        TextBytes text(m_files.with(bytes));
        QList<TextPiece> pieces = text.pieces();
        QVERIFY(pieces.size() >= 2);
        QList<QString> decoded(pieces.size());
        text.scan(pieces, 0, [&](qsizetype index, const TextPiece &piece, const TextView &view) {
            TextCursor cursor = pieceStart(piece);
            decoded[index] = decodeFrom(view, cursor, piece.end, kNever);
        });
        QCOMPARE(text.size(), nul);
        QCOMPARE(pieces.back().end, nul);
        // The work on a piece past the NUL, if any began, is void.
        decoded.resize(pieces.size());
        QCOMPARE(decoded.join(QString()), referenceText(bytes));
        QByteArray buffer;
        const TextView view = text.read(qMax<qsizetype>(nul - 10, 2), nul + 10, buffer);
        QCOMPARE(view.end(), nul);
        QVERIFY(view.endsText());
    }

    // A line with no line end and no byte below 0x30 is still cut into pieces of bounded size,
    // each starting where a character starts: decoded one by one from their starts, the pieces
    // give the text.
    void aLineWithoutCutsIsCutWhereACharacterStarts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("settledByScan");
        const auto line = [](const QByteArray &head, const QByteArray &unit) {
            QByteArray bytes = head;
            while (bytes.size() < (7 << 19))
                bytes += unit;
            return bytes;
        };
        QTest::newRow("UTF-8 three-byte characters") << line({}, u"中文字"_s.toUtf8()) << false;
        // Lone continuation bytes after a UTF-8 start, each a character of its own.
        QTest::newRow("UTF-8 continuation bytes alone")
            << line(u"中"_s.toUtf8().repeated(30000), "\x80\xBF") << false;
        QTest::newRow("GBK pairs and ASCII letters") << line({}, "\xD6\xD0z") << false;
        QTest::newRow("GBK pairs whose trails are letters") << line({}, "\x81\x41") << false;
        // Leads and trails alone tell no start: the piece before settles it.
        QTest::newRow("GBK pairs only") << line("x", "\xD6\xD0\xCE\xC4") << true;
        QTest::newRow("GBK four-byte sequences")
            << line("x\xD6", "\x81\x30\x81\x30\xD6\xD0") << true;
        // Every unit but a surrogate is a cut in UTF-16, after its mark; where there is none, a
        // piece starts at a unit that is no low surrogate.
        QTest::newRow("UTF-16BE Chinese")
            << line("\xFE\xFF", QStringEncoder("UTF-16BE").encode(u"中文"_s)) << false;
        QTest::newRow("UTF-16LE beyond the BMP only")
            << line("\xFF\xFE", QStringEncoder("UTF-16LE").encode(u"\U00020000\U0001F600"_s))
            << false;
    }

    void aLineWithoutCutsIsCutWhereACharacterStarts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, settledByScan);
        TextBytes text(m_files.with(bytes));
        QList<TextPiece> pieces = text.pieces();
        QVERIFY(pieces.size() >= 3);
        QCOMPARE(std::any_of(pieces.cbegin(), pieces.cend(),
                             [](const TextPiece &piece) { return piece.startsAfterPrevious; }),
                 settledByScan);
        constexpr qsizetype overlap = 9;
        QList<QString> decoded(pieces.size());
        QList<qsizetype> viewBytes(pieces.size());
        QVERIFY(text.scan(pieces, overlap,
                          [&](qsizetype index, const TextPiece &piece, const TextView &view) {
                              viewBytes[index] = view.end() - view.begin();
                              TextCursor cursor = pieceStart(piece);
                              decoded[index] = decodeFrom(view, cursor, piece.end, kNever);
                          }));
        QCOMPARE(decoded.join(QString()), referenceText(bytes));
        QCOMPARE(pieces.back().end, bytes.size());
        for (qsizetype index = 0; index < pieces.size(); ++index) {
            QVERIFY(pieces[index].end - pieces[index].begin <= kMaxPieceBytes);
            QVERIFY(viewBytes[index] <= kMaxPieceBytes + overlap);
            QCOMPARE(pieces[index].tail, LineTail::Other);
            if (index > 0)
                QCOMPARE(pieces[index].begin, pieces[index - 1].end);
            QCOMPARE(pieces[index].begin % unitBytes(text.encoding()), 0);
        }
    }

    // A short text, a NUL, then a sparse run of zeros: only the first piece is read, up to the
    // NUL, and chapters and search see the text before it.
    void aSparseFileIsReadUpToItsFirstNul()
    {
        const QByteArray head = QStringEncoder("GBK").encode(u"第一章 开始\r\n正文\r\n"_s);
        const QString path = m_files.with(head + '\0' + "tail");
        QVERIFY(QFile::resize(path, qint64(512) << 20));
        TextBytes text(path);
        QList<TextPiece> pieces = text.pieces();
        QCOMPARE(pieces.size(), 1);
        QList<qsizetype> worked;
        QVERIFY(text.scan(pieces, 0, [&](qsizetype index, const TextPiece &, const TextView &view) {
            worked.append(index);
            QCOMPARE(view.end(), head.size());
        }));
        QCOMPARE(worked, QList<qsizetype>{0});
        QCOMPARE(text.size(), head.size());
        QCOMPARE(pieces.back().end, head.size());

        const ChapterTable chapters = listChapterTable(path);
        QCOMPARE(chapters.size(), 1);
        QCOMPARE(chapters.title(0), u"第一章 开始"_s);
        const SearchHit hit = findText(path, u"正文"_s, 0, SearchDirection::Forward, 6000);
        QVERIFY(hit.found);
        QCOMPARE(hit.start, qint64(8));
        QVERIFY(!findText(path, u"tail"_s, 0, SearchDirection::Forward, 6000).found);
    }

    // Set before or during a scan, the flag stops it: the scan says so.
    void aCancelledScanStops_data()
    {
        QTest::addColumn<bool>("before");
        QTest::newRow("set before the scan") << true;
        QTest::newRow("set by the first piece's work") << false;
    }

    void aCancelledScanStops()
    {
        QFETCH(bool, before);
        QByteArray bytes;
        while (bytes.size() < (3 << 20))
            bytes += QByteArray(99, 'a') + "\n";
        TextBytes text(m_files.with(bytes));
        QList<TextPiece> pieces = text.pieces();
        std::atomic<bool> cancel = before;
        std::atomic<int> worked = 0;
        QVERIFY(!text.scan(
            pieces, 0,
            [&](qsizetype index, const TextPiece &, const TextView &) {
                ++worked;
                if (index == 0)
                    cancel = true;
            },
            &cancel));
        QCOMPARE(worked > 0, !before);
    }

private:
    TextFiles m_files;
};

QTEST_GUILESS_MAIN(TestTextBytes)
#include "tst_textbytes.moc"
