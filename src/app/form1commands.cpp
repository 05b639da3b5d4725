#include "app/form1.h"
#include "promo/promostrip.h"
#include "widgets/browserview.h"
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

namespace {

// Connects a control's signal to a handler that may throw: errors go to the error box.
template <typename Sender, typename Signal, typename Handler>
void wire(Sender *sender, Signal signal, Form1 *window, Handler handler,
          Qt::ConnectionType type = Qt::AutoConnection)
{
    QObject::connect(
        sender, signal, window, [window, handler] { guarded([&] { (window->*handler)(); }); },
        type);
}

} // namespace

void Form1::connectHandlers()
{
    wire(m_bNext, &QPushButton::clicked, this, &Form1::bNextClick);
    wire(m_bPrevious, &QPushButton::clicked, this, &Form1::bPreviousClick);
    wire(m_button3, &QPushButton::clicked, this, &Form1::Button3Click);
    wire(m_button4, &QPushButton::clicked, this, &Form1::Button4Click);
    wire(m_toolButton1, &QToolButton::clicked, this, &Form1::ToolButton1Click);
    wire(m_toolButton2, &QToolButton::clicked, this, &Form1::ToolButton2Click);
    wire(m_toolButton3, &QToolButton::clicked, this, &Form1::ToolButton3Click);
    wire(m_toolButton5, &QToolButton::clicked, this, &Form1::ToolButton5Click);
    wire(m_toolButton6, &QToolButton::clicked, this, &Form1::ToolButton6Click);
    // Menu commands run once the menu and the filter that opened it have returned.
    wire(m_n1, &QAction::triggered, this, &Form1::N1Click, Qt::QueuedConnection);
    wire(m_n2, &QAction::triggered, this, &Form1::N2Click, Qt::QueuedConnection);
    wire(m_n3, &QAction::triggered, this, &Form1::N3Click, Qt::QueuedConnection);
    wire(m_n4, &QAction::triggered, this, &Form1::N4Click, Qt::QueuedConnection);
    wire(m_n5, &QAction::triggered, this, &Form1::N5Click, Qt::QueuedConnection);
    wire(m_fileListBox1, &MaskedFileList::doubleClicked, this, &Form1::FileListBox1DblClick);
    connect(m_fileListBox1, &MaskedFileList::characterTyped, this,
            [this](QChar key) { guarded([&] { FileListBox1KeyPress(key); }); });
    m_directoryListBox1->setDoubleClickHandler(
        [this] { return guarded([this] { DirectoryListBox1DblClick(); }); });
    wire(m_timer1, &QTimer::timeout, this, &Form1::Timer1Timer);
}

void Form1::ToolButton2Click()
{
    const int result = m_openDialog1->exec();
    // Enter that accepts the dialog can leave the list of name suggestions standing on its own.
    for (QCompleter *completer : m_openDialog1->findChildren<QCompleter *>())
        completer->popup()->hide();
    if (result != QDialog::Accepted)
        return;
    const QStringList chosen = m_openDialog1->selectedFiles();
    if (chosen.isEmpty())
        return;
    m_state.CurrentPage = 1;
    ShowPage(chosen.first(), 1);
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
    QCoreApplication::quit();
}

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
    m_strip->look();
}

void Form1::ApplicationEvents1Message(const FilterMessage &message, bool &handled)
{
    QEvent *event = message.event;
    if (isRightRelease(event)) {
        for (BrowserView *view : {m_wb, m_ad}) {
            if (isDescendantOf(message.target, view->viewWindow())) {
                m_popupMenu1->exec(QCursor::pos());
                view->endPressKeptFromPage();
                handled = true;
                return;
            }
        }
    }
    if (isControlN(event)) {
        handled = true;
        return;
    }
    if (takeFindKey(message)) {
        handled = true;
        return;
    }
    if (event->type() != QEvent::KeyPress || isSystemKey(event))
        return;
    const auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_F5:
        handled = true;
        break;
    case Qt::Key_Right:
        turnPage(key, &Form1::bNextClick);
        handled = true;
        break;
    case Qt::Key_Left:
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
    m_heldKeys.turnEnded(HeldKeys::steadyNow());
}
