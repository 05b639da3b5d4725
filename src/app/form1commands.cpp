/*
 * Turns what the user does in the reader window into commands. connectHandlers ties buttons, lists
 * and the timer to their handlers, and the menu entries and the second pair of page buttons
 * forward to those same handlers, so each command has one body. Keys and right clicks arrive
 * through ApplicationEvents1Message, which tries its cases in a fixed order and sets handled at
 * the first that takes the event. Arrow keys pass through turnPage, which limits how fast a held
 * key turns pages.
 */
#include "app/form1.h"
#include "app/readerfeature.h"
#include "promo/promostrip.h"
#include "session/readingsession.h"
#include "widgets/browserview.h"
#include "widgets/dialogfolderwatch.h"
#include "widgets/directorylist.h"
#include "widgets/errorbox.h"
#include "widgets/maskedfilelist.h"
#include "widgets/messagefilters.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QCursor>
#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

// Needs the widgets from buildLayout to exist, since the directory list is dereferenced here.
void Form1::connectHandlers()
{
    connectGuarded(m_bNext, &QPushButton::clicked, this, &Form1::bNextClick);
    connectGuarded(m_bPrevious, &QPushButton::clicked, this, &Form1::bPreviousClick);
    connectGuarded(m_button3, &QPushButton::clicked, this, &Form1::Button3Click);
    connectGuarded(m_button4, &QPushButton::clicked, this, &Form1::Button4Click);
    connectGuarded(m_toolButton1, &QToolButton::clicked, this, &Form1::ToolButton1Click);
    connectGuarded(m_toolButton2, &QToolButton::clicked, this, &Form1::ToolButton2Click);
    connectGuarded(m_toolButton3, &QToolButton::clicked, this, &Form1::ToolButton3Click);
    connectGuarded(m_toolButton5, &QToolButton::clicked, this, &Form1::ToolButton5Click);
    connectGuarded(m_toolButton6, &QToolButton::clicked, this, &Form1::ToolButton6Click);
    connectGuarded(m_fileListBox1, &MaskedFileList::doubleClicked, this,
                   &Form1::FileListBox1DblClick);
    connectGuarded(m_fileListBox1, &MaskedFileList::characterTyped, this,
                   &Form1::FileListBox1KeyPress);
    // The list runs its handler guarded; one that fails keeps the directory.
    m_directoryListBox1->setDoubleClickHandler([this] {
        DirectoryListBox1DblClick();
        return true;
    });
    connectGuarded(m_timer1, &QTimer::timeout, this, &Form1::Timer1Timer);
}

QFileDialog *Form1::openDialog()
{
    if (m_openDialog1)
        return m_openDialog1;
    m_openDialog1 = new QFileDialog(this);
    m_openDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    // Qt's own dialog is built from child widgets, which is what lets ToolButton2Click find the
    // completers inside it.
    m_openDialog1->setOption(QFileDialog::DontUseNativeDialog);
    // AnyFile also accepts a typed name that does not exist, so the path handed on may name no
    // file.
    m_openDialog1->setFileMode(QFileDialog::AnyFile);
    m_openDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    m_openDialog1->setNameFilter(QStringLiteral("*.TXT"));
    watchFolderOnlyWhileShown(m_openDialog1);
    return m_openDialog1;
}

void Form1::ToolButton2Click()
{
    QFileDialog *dialog = openDialog();
    const int result = dialog->exec();
    // Enter that accepts the dialog can leave the list of name suggestions standing on its own.
    for (QCompleter *completer : dialog->findChildren<QCompleter *>())
        completer->popup()->hide();
    if (result != QDialog::Accepted)
        return;
    const QStringList chosen = dialog->selectedFiles();
    if (chosen.isEmpty())
        return;
    // A file picked here starts through openAtStart, while one dropped on the window goes through
    // resume.
    m_session->openAtStart(chosen.first());
}

void Form1::ToolButton3Click()
{
    if (m_form2)
        m_form2->exec();
}

void Form1::ToolButton6Click()
{
    if (m_form3)
        m_form3->exec();
}

void Form1::ToolButton5Click()
{
    // Ending the event loop still emits aboutToQuit, where buildPlaceWatch has its last chance to
    // keep the reading place.
    QCoreApplication::quit();
}

// The menu reaches this through runGuardedLater, so the modal dialog opens only after the menu has
// closed.
void Form1::N2Click()
{
    ToolButton2Click();
}

void Form1::N3Click()
{
    ToolButton3Click();
}

void Form1::N4Click()
{
    ToolButton6Click();
}

void Form1::N5Click()
{
    ToolButton5Click();
}

void Form1::Button3Click()
{
    bPreviousClick();
}

void Form1::Button4Click()
{
    bNextClick();
}

void Form1::Timer1Timer()
{
    strip()->look();
}

void Form1::ApplicationEvents1Message(const FilterMessage &message, bool &handled)
{
    QEvent *event = message.event;
    if (isRightRelease(event)) {
        for (BrowserView *view : {m_wb, m_ad}) {
            if (view && isDescendantOf(message.target, view->viewWindow())) {
                m_popupMenu1->exec(QCursor::pos());
                // exec returns once the menu is closed, so the press is ended before a command
                // chosen from the table runs.
                view->endPressKeptFromPage();
                handled = true;
                return;
            }
        }
    }
    // The keyboard's menu key and Shift+F10 open the context menu from the page, where the
    // engine's own would show.
    if (const QKeyEvent *key = keyPressInWindow(message, this);
        key && isDescendantOf(message.target, m_wb->viewWindow()) &&
        ((key->key() == Qt::Key_Menu && key->modifiers() == Qt::NoModifier) ||
         (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier))) {
        QWidget *view = m_wb->viewWindow();
        // A key press carries no pointer position, so the menu opens a third of the way in: at
        // (300, 200) for a view of 900 by 600.
        m_popupMenu1->exec(view->mapToGlobal(QPoint(view->width() / 3, view->height() / 3)));
        handled = true;
        return;
    }
    // Taken ahead of the features and command keys, so neither can bind this key.
    if (isControlN(event)) {
        handled = true;
        return;
    }
    // any_of stops at the first feature that takes the event, so the order of m_features decides
    // between rivals, and command keys are tried only when all decline.
    const bool featureTook =
        std::any_of(m_features.cbegin(), m_features.cend(),
                    [&message](ReaderFeature *feature) { return feature->takeInput(message); });
    if (featureTook || takeCommandKey(message)) {
        handled = true;
        return;
    }
    // Past this check the event is a key press, which the cast below relies on.
    if (event->type() != QEvent::KeyPress || isSystemKey(event))
        return;
    const auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    // Swallowed without any action, though a feature or menu command using F5 has already had its
    // turn above.
    case Qt::Key_F5:
        handled = true;
        break;
    case Qt::Key_Right:
        // The program's own fields move their caret with the arrows; everywhere else they turn.
        if (isCaretField(message.target))
            return;
        turnPage(key, &Form1::bNextClick);
        // Set even when turnPage refuses a repeat, so a dropped repeat still counts as taken.
        handled = true;
        break;
    case Qt::Key_Left:
        if (isCaretField(message.target))
            return;
        turnPage(key, &Form1::bPreviousClick);
        handled = true;
        break;
    default:
        break;
    }
}

void Form1::turnPage(const QKeyEvent *key, void (Form1::*turn)())
{
    if (!m_heldKeys.admits(key->isAutoRepeat(), key->timestamp(), HeldKeys::steadyNow()))
        return;
    guarded([&] { (this->*turn)(); });
    // guarded reports failure by its result instead of throwing, so the end time is recorded after
    // a failed turn too. It is read afresh because the turn itself takes time, which the next
    // admits call can then allow for.
    m_heldKeys.turnEnded(HeldKeys::steadyNow());
}
