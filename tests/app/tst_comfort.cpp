#include "readerfixture.h"
#include "support/testmain.h"

// The reading comforts in the real reader window: the font size from the keyboard.

using namespace Qt::StringLiterals;

namespace {

const char FontSizeScript[] = "getComputedStyle(document.querySelector('pre')).fontSize";

QString bookText()
{
    QString book;
    for (int line = 0; line < 200; ++line)
        book += u"第%1行，风起云涌。"_s.arg(line) + u"\r\n"_s;
    return book;
}

} // namespace

class TestComfort final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_reader = std::make_unique<ReaderFixture>();
        QVERIFY(m_reader->writeFile(u"book.txt"_s, bookText().toUtf8()));
    }
    void cleanup() { m_reader.reset(); }

    // Each typed character is one key: '+' Ctrl+=, 'S' Ctrl+Shift++ , 'K' Ctrl with the keypad's
    // plus, '-' Ctrl+-, 'M' Ctrl with the keypad's minus.
    void fontSizeKeys_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("sizes");
        QTest::newRow("Ctrl+= twice, then Ctrl+-")
            << u"14px"_s << u"++-"_s << QStringList{u"15px"_s, u"16px"_s, u"15px"_s};
        QTest::newRow("Ctrl+Shift+= and the keypad's plus and minus")
            << u"20px"_s << u"SKM"_s << QStringList{u"21px"_s, u"22px"_s, u"21px"_s};
        QTest::newRow("no larger than 72px") << u"71px"_s << u"++"_s
                                             << QStringList{u"72px"_s, u"72px"_s};
        QTest::newRow("no smaller than 8px") << u"9px"_s << u"--"_s
                                             << QStringList{u"8px"_s, u"8px"_s};
        QTest::newRow("a size in another unit steps from 14px")
            << u"1.5em"_s << u"+"_s << QStringList{u"15px"_s};
    }
    void fontSizeKeys()
    {
        QFETCH(QString, stored);
        QFETCH(QString, keys);
        QFETCH(QStringList, sizes);
        QVERIFY(m_reader->writeConfig({u"Words=500"_s, u"Font-Size="_s + stored,
                                       u"File="_s + m_reader->path(u"book.txt"_s), u"Page=2"_s}));
        Form1 &window = m_reader->start();
        QApplication::setActiveWindow(&window);
        QTRY_VERIFY(window.isActiveWindow());
        m_reader->focusOn(u"wb"_s);
        for (qsizetype i = 0; i < keys.size(); ++i) {
            press(keys[i]);
            QCOMPARE(waitForJs(window.wb()->viewWindow(), QString::fromLatin1(FontSizeScript),
                               sizes[i]),
                     QVariant(sizes[i]));
            QCOMPARE(m_reader->config(ConfigKeys::FontSize), sizes[i]);
            QCOMPARE(window.renderSettings().FontSize, sizes[i]);
        }
        QCOMPARE(window.state().CurrentPage, 2);
    }

private:
    void press(QChar key)
    {
        QWindow *target = m_reader->window().windowHandle();
        switch (key.unicode()) {
        case u'+':
            return QTest::keyClick(target, Qt::Key_Equal, Qt::ControlModifier);
        case u'S':
            return QTest::keyClick(target, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
        case u'K':
            return QTest::keyClick(target, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
        case u'-':
            return QTest::keyClick(target, Qt::Key_Minus, Qt::ControlModifier);
        case u'M':
            return QTest::keyClick(target, Qt::Key_Minus,
                                   Qt::ControlModifier | Qt::KeypadModifier);
        default:
            QFAIL("unknown key");
        }
    }

    std::unique_ptr<ReaderFixture> m_reader;
};

KAVRIN_TEST_MAIN(TestComfort)
#include "tst_comfort.moc"
