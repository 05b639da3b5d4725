/*
 * Checks that Qt's own dialogs and standard buttons show Chinese text once the translations are
 * installed. initTestCase() installs them once, ahead of the tests, because widgets fetch their
 * texts as they are built.
 */
#include "widgets/translations.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

class TestTranslations final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { installChineseTranslations(*QCoreApplication::instance()); }

    void qtsOwnButtonsSpeakChinese_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("OK of the error box") << int(QDialogButtonBox::Ok) << QStringLiteral("确定");
        QTest::newRow("Cancel of the dialogs")
            << int(QDialogButtonBox::Cancel) << QStringLiteral("取消");
        QTest::newRow("Open of the file dialog")
            << int(QDialogButtonBox::Open) << QStringLiteral("打开");
    }
    void qtsOwnButtonsSpeakChinese()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        QDialogButtonBox box{QDialogButtonBox::StandardButtons(button)};
        // Button texts may carry an ampersand that marks the shortcut letter, so it is removed
        // before the comparison.
        QCOMPARE(
            box.button(QDialogButtonBox::StandardButton(button))->text().remove(QLatin1Char('&')),
            text);
    }

    void theFileAndColourDialogsSpeakChinese()
    {
        QFileDialog files;
        // Only Qt's own dialog has QLabel children to search; a native one takes its texts from
        // the platform.
        files.setOption(QFileDialog::DontUseNativeDialog);
        bool chineseLabel = false;
        for (const QLabel *label : files.findChildren<QLabel *>())
            chineseLabel = chineseLabel || label->text().contains(QStringLiteral("文件"));
        // One matching label is enough, so the test does not depend on the dialog's layout or on
        // the exact wording.
        QVERIFY(chineseLabel);

        QColorDialog colours;
        colours.setOption(QColorDialog::DontUseNativeDialog);
        bool chineseText = false;
        for (const QLabel *label : colours.findChildren<QLabel *>())
            chineseText = chineseText || label->text().contains(QStringLiteral("颜色"));
        QVERIFY(chineseText);
    }
};

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
