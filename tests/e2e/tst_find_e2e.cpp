/*
 * Drives the go-to dialog of the real reader with typed page numbers and checks the page that
 * Config.ini then holds. The novel is generated so that its page count is known, which makes the
 * clamped result predictable.
 */
#include "e2e/readerprocess.h"
#include "e2e/virtualdisplay.h"

#include <QFile>
#include <QTest>

namespace {

constexpr int StartTimeout = 60000;
constexpr int ScreenTimeout = 30000;

// 500 numbered lines of 40 Chinese characters: 23892 units, 24 pages of 1000.
QByteArray novelText()
{
    const QString pool = QStringLiteral("天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏");
    QString text;
    for (int line = 0; line < 500; ++line) {
        // A line is 45 units plus the digits of its number: 500 * 45 + 1392 digits = 23892, so
        // page 24 is the last and holds 892.
        text += QStringLiteral("第%1行　").arg(line + 1);
        for (int column = 0; column < 40; ++column)
            text += pool[(line * 7 + column * 3) % pool.size()];
        text += QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

// The marker keeps an absent key apart from an empty value and shows up readably in a failed
// comparison.
QString config(const AppDirectory &app, const QString &key)
{
    return app.config(key).value_or(QStringLiteral("<absent>"));
}

} // namespace

class TestFindE2E final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Real keys on a real X server: Ctrl+G opens the dialog with the page selected, the typed
    // number replaces it and Enter shows that page, clamped to the last; Esc closes it.
    void controlGGoesToATypedPage()
    {
        AppDirectory app;
        VirtualDisplay display;
        QString error;
        QVERIFY2(app.create(true, &error) && display.start(&error), qPrintable(error));
        const QString novel = app.path(QStringLiteral("novel.txt"));
        QFile file(novel);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(novelText()) > 0);
        file.close();
        QVERIFY(app.writeConfig({QStringLiteral("Words=1000"), QStringLiteral("File=") + novel,
                                 QStringLiteral("Page=2")}));
        ReaderProcess reader(display);
        QVERIFY2(reader.start(app, ReaderProcess::Network::Host, &error), qPrintable(error));
        QTRY_COMPARE_WITH_TIMEOUT(reader.title().value_or(QString()), novel, StartTimeout);

        // Waits for the dialog to appear before typing and to vanish before returning, so the next
        // call cannot find the old one.
        const auto goTo = [&](const QString &typed, const QString &closingKey) {
            display.keys(reader.window(), {QStringLiteral("ctrl+g")});
            WindowId dialog = 0;
            QTRY_VERIFY_WITH_TIMEOUT(
                (dialog = reader.otherWindowNamed(QStringLiteral("跳转"))) != 0, ScreenTimeout);
            display.type(dialog, typed);
            display.keys(dialog, {closingKey});
            QTRY_COMPARE_WITH_TIMEOUT(reader.otherWindowNamed(QStringLiteral("跳转")), WindowId(0),
                                      ScreenTimeout);
        };
        goTo(QStringLiteral("17"), QStringLiteral("Return"));
        QTRY_COMPARE_WITH_TIMEOUT(config(app, QStringLiteral("Page")), QStringLiteral("17"),
                                  ScreenTimeout);
        // 99 lies past the end and must be stored as 24, the last page.
        goTo(QStringLiteral("99"), QStringLiteral("Return"));
        QTRY_COMPARE_WITH_TIMEOUT(config(app, QStringLiteral("Page")), QStringLiteral("24"),
                                  ScreenTimeout);
        // Page 24 is stored by now, so if Escape applied the typed 5 the bytes would differ.
        const QByteArray before = app.configBytes();
        goTo(QStringLiteral("5"), QStringLiteral("Escape"));
        QCOMPARE(app.configBytes(), before);
    }
};

QTEST_GUILESS_MAIN(TestFindE2E)
#include "tst_find_e2e.moc"
