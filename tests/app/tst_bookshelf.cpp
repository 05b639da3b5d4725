#include "app/bookshelf.h"
#include "readerfixture.h"
#include "settings/bookrecords.h"
#include "support/modaldialogs.h"
#include "support/testmain.h"
#include "widgets/rowtableview.h"

#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>

// The bookshelf in the real reader window: every book of the records, opened at its place or
// forgotten, over real files.

using namespace Qt::StringLiterals;

namespace {

constexpr qint32 Words = 100;

QByteArray lines(int count)
{
    QByteArray text;
    for (int line = 0; line < count; ++line)
        text += "L" + QByteArray::number(line).rightJustified(3, '0') + "\r\n";
    return text;
}

} // namespace

class TestBookshelf final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_reader = std::make_unique<ReaderFixture>();
        // Read last first: c, then gone, then a; a is half read, c has no length yet.
        QVERIFY(m_reader->writeFile(u"shelf/a.txt"_s, lines(67)));
        QVERIFY(m_reader->writeFile(u"shelf/c.txt"_s, lines(200)));
        QVERIFY(m_reader->writeConfig({u"Words=%1"_s.arg(Words)}));
        ConfigFile config(m_reader->path(u"Config.ini"_s));
        recordPosition(config, book('a'), 3, true, std::nullopt, 400);
        recordPlace(config, book('a'), 230);
        recordPosition(config, m_reader->path(u"shelf/gone.txt"_s), 2, true);
        recordPosition(config, book('c'), 5, true);
    }
    void cleanup() { m_reader.reset(); }

    // The books in the order read, how far each is read; Enter opens one at its place.
    void enterOpensABookAtItsPlace()
    {
        Form1 &window = m_reader->start();
        QStringList rows;
        const auto watch = whenModal<QDialog>([&](QDialog *dialog) {
            QCOMPARE(dialog->windowTitle(), u"书架"_s);
            RowTableView *list = feature<Bookshelf>(window).list();
            const QAbstractItemModel *model = list->model();
            for (int row = 0; row < model->rowCount(); ++row) {
                QStringList cells;
                for (int column : {0, 2, 3, 5})
                    cells << model->index(row, column).data().toString();
                rows << cells.join(u'|');
            }
            QCOMPARE(list->currentIndex().row(), 0);
            // The book that is gone is shown greyed.
            QCOMPARE(model->index(1, 0).data(Qt::ForegroundRole).value<QBrush>().color(),
                     QApplication::palette().color(QPalette::Disabled, QPalette::Text));
            QTest::keyClick(list, Qt::Key_End);
            QTest::keyClick(list, Qt::Key_Return);
        });
        QTest::keyClick(window.windowHandle(), Qt::Key_L, Qt::ControlModifier);
        QTRY_COMPARE(window.session().state().CurrentFile, book('a'));
        QCOMPARE(rows, (QStringList{u"c.txt|—|5|自动"_s, u"gone.txt|—|2|自动"_s,
                                    u"a.txt|57.5%|3 / 5|自动"_s}));
        QCOMPARE(window.session().state().CurrentPage, 3);
        QTRY_COMPARE(window.session().topOffset(), 230);
    }

    // A book whose file is gone says so and stays; Delete forgets a record after a question,
    // never its file; a click on a column sorts; typing finds a row.
    void theShelfForgetsSortsAndFinds()
    {
        Form1 &window = m_reader->start();
        const QString before = window.session().state().CurrentFile;
        QStringList notices;
        QTimer boxes;
        connect(&boxes, &QTimer::timeout, this, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                notices << box->text();
                box->button(box->standardButtons().testFlag(QMessageBox::Yes) ? QMessageBox::Yes
                                                                              : QMessageBox::Ok)
                    ->click();
            }
        });
        boxes.start(20);
        QStringList sorted;
        const auto watch = whenModal<QDialog>([&](QDialog *dialog) {
            if (dialog->objectName() != u"Bookshelf"_s)
                return;
            RowTableView *list = feature<Bookshelf>(window).list();
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
            QTRY_COMPARE(notices.size(), 1);
            QVERIFY(dialog->isVisible());
            // The offscreen platform gives the dialog back no focus once the box is gone.
            QApplication::setActiveWindow(dialog);
            list->setFocus();
            QTRY_VERIFY(list->hasFocus());
            QTest::keyClick(list, Qt::Key_Delete);
            QTRY_COMPARE(notices.size(), 2);
            QCOMPARE(list->model()->rowCount(), 2);
            list->sortByColumn(0, Qt::AscendingOrder);
            for (int row = 0; row < list->model()->rowCount(); ++row)
                sorted << list->model()->index(row, 0).data().toString();
            QTest::keyClicks(list, u"c"_s);
            QCOMPARE(list->currentIndex().data().toString(), u"c.txt"_s);
            dialog->close();
        });
        QTest::keyClick(window.windowHandle(), Qt::Key_L, Qt::ControlModifier);
        QTRY_VERIFY(!feature<Bookshelf>(window).dialog()->isVisible());
        QCOMPARE(notices.value(0), u"文件已不存在："_s + m_reader->path(u"shelf/gone.txt"_s));
        QVERIFY(notices.value(1).contains(u"gone.txt"_s));
        QCOMPARE(sorted, (QStringList{u"a.txt"_s, u"c.txt"_s}));
        QCOMPARE(window.session().state().CurrentFile, before);
        QStringList kept;
        for (const BookRecord &record :
             readBookRecords(ConfigFile(m_reader->path(u"Config.ini"_s)).snapshot()))
            kept << QFileInfo(record.file).fileName();
        QCOMPARE(kept, (QStringList{u"c.txt"_s, u"a.txt"_s}));
        QVERIFY(QFileInfo::exists(book('a')) && QFileInfo::exists(book('c')));
    }

private:
    QString book(char name) const
    {
        return m_reader->path(u"shelf/%1.txt"_s.arg(QLatin1Char(name)));
    }

    std::unique_ptr<ReaderFixture> m_reader;
};

KAVRIN_TEST_MAIN(TestBookshelf)
#include "tst_bookshelf.moc"
