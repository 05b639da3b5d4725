/*
 * Sends synthetic keys and clicks through a small real window and checks what the registered
 * filters see and what still reaches the widgets. init() builds a fresh window with an edit and a
 * button; a test then registers filters through addFilter(), which log the events they get in
 * m_seen. The tests compare that log with the keys or text that arrived in the edit. A filter
 * lasts as long as its owner object in m_owners, so dropping the owners ends the filtering.
 */
#include "support/modaldialogs.h"
#include "support/testmain.h"
#include "widgets/messagefilters.h"

#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// A widget that remembers the keys it received.
class KeyRecorder final : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    QList<int> keys;

protected:
    // Records the key and then lets the base class act, so a delivered key can show up in the text
    // too. An empty list means the press was stopped before it reached the edit.
    void keyPressEvent(QKeyEvent *event) override
    {
        keys << event->key();
        QLineEdit::keyPressEvent(event);
    }
};

// One call of one filter. The type is copied out because the event itself need not outlive its
// delivery.
struct Seen
{
    QString filter;
    QEvent::Type type;
    QObject *target;
    // The flag as it stood on entry, before this filter gave its own answer.
    bool handledBefore;
};

} // namespace

class TestMessageFilters final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        m_edit = new KeyRecorder(m_window.get());
        m_button = new QPushButton(QStringLiteral("button"), m_window.get());
        layout->addWidget(m_edit);
        layout->addWidget(m_button);
        m_window->resize(200, 100);
        m_window->show();
        // The tests send input to windowHandle(), which needs the native window to exist, and keys
        // go to the focused widget, so the window must be up before the focus is set.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_edit->setFocus();
        m_seen.clear();
        m_owners.clear();
    }

    void cleanup()
    {
        // The owners go before the window, so that no filter is left to log events while the
        // widgets are torn down. m_seen keeps its entries until the next init().
        m_owners.clear();
        m_window.reset();
    }

    void everyFilterRunsMostRecentFirstWithOneFlag()
    {
        addFilter(QStringLiteral("older"),
                  [](QEvent *event) { return event->type() == QEvent::KeyPress; });
        addFilter(QStringLiteral("newer"), [](QEvent *) { return false; });

        QTest::keyClick(m_window->windowHandle(), Qt::Key_A);

        const QList<Seen> presses = pressesSeen();
        QCOMPARE(presses.size(), 2);
        // Registered last, called first. It declines the press, so the flag is set by "older"
        // alone, and that is enough to keep the key from the edit.
        QCOMPARE(presses[0].filter, QStringLiteral("newer"));
        QCOMPARE(presses[1].filter, QStringLiteral("older"));
        QVERIFY(!presses[0].handledBefore);
        QVERIFY(m_edit->keys.isEmpty());
        QVERIFY(m_edit->text().isEmpty());
    }

    void aFlagSetByTheFirstFilterIsSeenByTheNextAndNeverCleared()
    {
        addFilter(QStringLiteral("older"), [](QEvent *) { return false; });
        addFilter(QStringLiteral("newer"),
                  [](QEvent *event) { return event->type() == QEvent::KeyPress; });

        QTest::keyClick(m_window->windowHandle(), Qt::Key_B);

        const QList<Seen> presses = pressesSeen();
        QCOMPARE(presses.size(), 2);
        // "newer" ran first and set the flag, so "older" finds it true. The false that "older"
        // answers does not reset it, and the edit still gets nothing.
        QVERIFY(presses[1].handledBefore);
        QVERIFY(m_edit->keys.isEmpty());
    }

    void anUnhandledEventIsDeliveredAndFilteredOnce()
    {
        addFilter(QStringLiteral("only"), [](QEvent *) { return false; });

        // The edit ignores Escape, so Qt hands the press on to its parents as well.
        QTest::keyClick(m_window->windowHandle(), Qt::Key_Escape);
        QTest::keyClick(m_window->windowHandle(), Qt::Key_C);

        const QList<Seen> presses = pressesSeen();
        // One entry for Escape and one for C: passing Escape on to the parents must not run the
        // filter again, which would make the count larger than 2.
        QCOMPARE(presses.size(), 2);
        QCOMPARE(presses[0].target, m_edit);
        QCOMPARE(m_edit->text(), QStringLiteral("c"));
    }

    void aMouseButtonIsAimedAtTheWidgetUnderThePointer()
    {
        addFilter(QStringLiteral("only"), [](QEvent *) { return false; });
        // The click is sent to the window, so the button's centre has to be given in window
        // coordinates.
        const QPoint inButton = m_button->mapTo(m_window.get(), m_button->rect().center());

        QTest::mouseClick(m_window->windowHandle(), Qt::RightButton, {}, inButton);

        QList<Seen> releases;
        for (const Seen &seen : m_seen) {
            if (seen.type == QEvent::MouseButtonRelease)
                releases << seen;
        }
        // A push button ignores the right button, so Qt offers the release to the parent as well;
        // the filter must still see it just once, aimed at the button.
        QCOMPARE(releases.size(), 1);
        QCOMPARE(releases[0].target, m_button);
    }

    void aFilterEndsWithItsOwner()
    {
        addFilter(QStringLiteral("gone"),
                  [](QEvent *event) { return event->type() == QEvent::KeyPress; });
        // Destroying the owner is all that unregisters the filter. It would have swallowed the
        // press, so the "d" in the edit shows that it no longer runs.
        m_owners.clear();

        QTest::keyClick(m_window->windowHandle(), Qt::Key_D);

        QVERIFY(pressesSeen().isEmpty());
        QCOMPARE(m_edit->text(), QStringLiteral("d"));
    }

    void keysInsideAnOpenPopupMenuPassNoFilter()
    {
        addFilter(QStringLiteral("only"),
                  [](QEvent *event) { return event->type() == QEvent::KeyPress; });
        QMenu menu;
        menu.addAction(QStringLiteral("first"));
        QAction *second = menu.addAction(QStringLiteral("second"));
        QAction *active = nullptr;
        const auto watch = whenPopup<QMenu>([&](QMenu *) {
            QWidget *popup = QApplication::activePopupWidget();
            QVERIFY(popup);
            // The first Down selects "first", the next one "second". The filter claims any key
            // press it sees, so reaching "second" proves that both presses went past it.
            QTest::keyClick(popup->windowHandle(), Qt::Key_Down);
            QTest::keyClick(popup->windowHandle(), Qt::Key_Down);
            active = menu.activeAction();
            // Closing the menu ends the loop inside exec(); the active action is read before that,
            // while the menu is still open.
            menu.close();
        });
        menu.exec(m_window->mapToGlobal(QPoint(10, 10)));
        QCOMPARE(active, second);
        QVERIFY(pressesSeen().isEmpty());
    }

    // A dropped-down list runs no loop of its own: the filters go on seeing the keys.
    void keysInADroppedDownComboBoxListPassTheFilters()
    {
        addFilter(QStringLiteral("only"),
                  [](QEvent *event) { return event->type() == QEvent::KeyPress; });
        auto *combo = new QComboBox(m_window.get());
        combo->addItems({QStringLiteral("first"), QStringLiteral("second")});
        // A child added to a window that is already visible stays hidden until it is shown
        // explicitly.
        combo->show();
        combo->showPopup();
        QWidget *popup = QApplication::activePopupWidget();
        QVERIFY(popup);
        QTest::keyClick(popup->windowHandle(), Qt::Key_Right);
        QCOMPARE(pressesSeen().size(), 1);
        combo->hidePopup();
    }

    void keysInTheFileDialogPassNoFilter()
    {
        addFilter(QStringLiteral("only"),
                  [](QEvent *event) { return event->type() == QEvent::KeyPress; });
        QFileDialog dialog(m_window.get());
        // Qt's own dialog is made of widgets, so the focused field can be found and typed into; a
        // native one would offer none.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        QString typed;
        const auto watch = whenModal<QFileDialog>([&](QFileDialog *) {
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            QTest::keyClicks(focus, QStringLiteral("xy"));
            if (auto *edit = qobject_cast<QLineEdit *>(focus))
                typed = edit->text();
            // Ends exec(). The text is taken before this, and it stays empty, failing the
            // comparison below, if the focus was not in a line edit.
            dialog.reject();
        });
        dialog.exec();
        QCOMPARE(typed, QStringLiteral("xy"));
        QVERIFY(pressesSeen().isEmpty());
    }

    void descendantTestExcludesTheWidgetItself()
    {
        QVERIFY(isDescendantOf(m_edit, m_window.get()));
        QVERIFY(!isDescendantOf(m_window.get(), m_window.get()));
        QVERIFY(!isDescendantOf(m_window.get(), m_edit));
        QVERIFY(!isDescendantOf(nullptr, m_window.get()));
    }

private:
    // Registers a filter that logs each event and then asks handles() about it. A true answer sets
    // the shared flag; a false one leaves it as it was, so an earlier filter's verdict survives.
    void addFilter(const QString &name, std::function<bool(QEvent *)> handles)
    {
        auto owner = std::make_unique<QObject>();
        MessageFilterList::add(
            owner.get(), [this, name, handles](const FilterMessage &message, bool &handled) {
                m_seen << Seen{name, message.event->type(), message.target, handled};
                if (handles(message.event))
                    handled = true;
            });
        m_owners.push_back(std::move(owner));
    }

    // Picks the key presses out of the log in the order the filters ran, so index 0 is the
    // earliest call.
    QList<Seen> pressesSeen() const
    {
        QList<Seen> presses;
        for (const Seen &seen : m_seen) {
            if (seen.type == QEvent::KeyPress)
                presses << seen;
        }
        return presses;
    }

    std::unique_ptr<QWidget> m_window;
    // Owned by the window through Qt's parent link, like the button, so both pointers are valid
    // only between init() and cleanup().
    KeyRecorder *m_edit = nullptr;
    QPushButton *m_button = nullptr;
    QList<Seen> m_seen;
    std::vector<std::unique_ptr<QObject>> m_owners;
};

KAVRIN_TEST_MAIN(TestMessageFilters)
#include "tst_messagefilters.moc"
