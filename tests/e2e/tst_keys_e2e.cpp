/*
 * Measures how page turns follow the keyboard when each turn is slow. One reader on one very large
 * novel serves all cases, and each case starts from the page the last one left. The single press
 * comes first because it times a turn, and the held-key case sizes its hold by that time. Progress
 * is seen only through the page number in Config.ini.
 */
#include "e2e/readerprocess.h"
#include "e2e/virtualdisplay.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

namespace {

constexpr int StartTimeout = 60000;
// Every turn reads the whole file again: this size makes a turn take longer than the X
// server's key repeat (25 a second), so repeats pile up while a turn runs.
constexpr qint64 NovelBytes = 320LL << 20;
// The text is plain ASCII, one byte per character, so the novel comes to about 335 such pages.
constexpr int WordsPerPage = 1000000;

bool writeBigNovel(const QString &path)
{
    QByteArray block;
    // The block ends with the first line that reaches 8 MB, so it runs slightly over. Forty copies
    // make up NovelBytes.
    for (int line = 0; block.size() < (8 << 20); ++line)
        block += "A line of a long novel, written again and again to make it big. " +
                 QByteArray::number(line) + "\r\n";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (qint64 written = 0; written < NovelBytes; written += block.size()) {
        if (file.write(block) != block.size())
            return false;
    }
    return true;
}

// An absent or non-numeric page reads as 0.
int storedPage(const AppDirectory &app)
{
    return app.config(QStringLiteral("Page")).value_or(QString()).toInt();
}

// Polls until the stored page has not changed for quietMs; returns how long after the poll
// began it last changed, or -1 when it never settled.
qint64 lastChangeBefore(const AppDirectory &app, int quietMs, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    int page = storedPage(app);
    qint64 changedAt = 0;
    // With quietMs 3000, a last change seen at 400 returns 400 once the clock reaches 3400; with
    // no change at all the result is 0. timeoutMs must be larger than quietMs, or the answer is
    // -1.
    while (clock.elapsed() < timeoutMs) {
        QTest::qWait(10);
        const int now = storedPage(app);
        if (now != page) {
            page = now;
            changedAt = clock.elapsed();
        } else if (clock.elapsed() - changedAt >= quietMs) {
            return changedAt;
        }
    }
    return -1;
}

} // namespace

class TestKeysE2E final : public QObject
{
    Q_OBJECT

    AppDirectory m_app;
    VirtualDisplay m_display;
    // Keeps a reference to m_display, so it must stay declared after it and be destroyed before
    // it.
    std::unique_ptr<ReaderProcess> m_reader;
    QString m_novel;
    // Stays 0 when the single-press case has not run; the hold then falls back to its lower bound.
    qint64 m_turnMs = 0;

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_app.create(false, &error) && m_display.start(&error), qPrintable(error));
        m_novel = m_app.path(QStringLiteral("big.txt"));
        QVERIFY(writeBigNovel(m_novel));
        QVERIFY(m_app.writeConfig({QStringLiteral("Words=%1").arg(WordsPerPage)}));
        m_reader = std::make_unique<ReaderProcess>(m_display);
        QVERIFY2(m_reader->start(m_app, ReaderProcess::Network::Host, &error, {m_novel}),
                 qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(m_reader->title().value_or(QString()), m_novel, StartTimeout);
    }

    void aSinglePressTurnsOnePage()
    {
        const int before = storedPage(m_app);
        QElapsedTimer clock;
        clock.start();
        m_display.keys(m_reader->window(), {QStringLiteral("Right")});
        QTRY_COMPARE_WITH_TIMEOUT(storedPage(m_app), before + 1, 20000);
        // The page is stored as the turn begins; the turn itself takes about as long again.
        QVERIFY(lastChangeBefore(m_app, 2000, 20000) >= 0);
        QCOMPARE(storedPage(m_app), before + 1);
        // Going back first makes the timed press below start from a known page with no earlier
        // turn pending.
        m_display.keys(m_reader->window(), {QStringLiteral("Left")});
        QTRY_COMPARE_WITH_TIMEOUT(storedPage(m_app), before, 20000);
        clock.restart();
        m_display.keys(m_reader->window(), {QStringLiteral("Right")});
        QTRY_COMPARE_WITH_TIMEOUT(storedPage(m_app), before + 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_reader->title().value_or(QString()).isEmpty(), 1000);
        m_turnMs = clock.elapsed();
        qInfo("one turn of a %lld MB novel, press to stored page: %lld ms", NovelBytes >> 20,
              m_turnMs);
    }

    void aHeldKeyStopsWithinATurnOfItsRelease_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("step");
        // The rows run in this order: Right moves forward and so leaves pages for Left to turn
        // back through.
        QTest::newRow("Right") << QStringLiteral("Right") << 1;
        QTest::newRow("Left") << QStringLiteral("Left") << -1;
    }
    void aHeldKeyStopsWithinATurnOfItsRelease()
    {
        QFETCH(QString, key);
        QFETCH(int, step);
        const QString window = QString::number(m_reader->window());
        const int before = storedPage(m_app);
        // Long enough for several turns however long one takes (sanitizer builds are slow).
        const int holdMs = int(qBound(qint64(4000), 5 * m_turnMs, qint64(20000)));
        // The key goes down without coming up, so the X server repeats it until the separate keyup
        // below.
        m_display.xdotool({QStringLiteral("windowfocus"), window, QStringLiteral("keydown"), key});
        QTest::qWait(holdMs);
        m_display.xdotool({QStringLiteral("keyup"), key});
        // Read once the key is up; a turn whose page is stored later counts as after the release.
        const int atRelease = storedPage(m_app);
        const qint64 lastTurn = lastChangeBefore(m_app, 3000, 60000);
        QVERIFY2(lastTurn >= 0, "pages never stopped turning");
        // The step makes both directions count upwards: Left from page 12 to 7 gives (7 - 12) * -1
        // = 5 turns.
        const int turnsWhileHeld = (atRelease - before) * step;
        const int turnsAfter = (storedPage(m_app) - atRelease) * step;
        qInfo("%s held %d ms: %d turns while held, %d after the release, the last %lld ms after "
              "it",
              qPrintable(key), holdMs, turnsWhileHeld, turnsAfter, lastTurn);
        QVERIFY2(turnsWhileHeld >= 2, "the key did not repeat");
        // With turns of 400 ms, a hold of 4 s fits about ten while the server sends dozens of
        // repeats; if those queued, far more than 2 turns would follow.
        QVERIFY2(turnsAfter <= 2, "repeats queued while turns ran went on turning pages");
    }
};

QTEST_GUILESS_MAIN(TestKeysE2E)
#include "tst_keys_e2e.moc"
