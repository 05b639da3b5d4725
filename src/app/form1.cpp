/*
 * Puts the reader window together and ties the session, the view, the features and the context
 * menu to each other. The session calls back into displayPage for each page to show, and features
 * call back through the parts they are given. The constructor's order matters, since each stage
 * uses pointers set by the ones before it, and FormCreate runs only when they are all in place.
 */
#include "app/form1.h"

#include "app/readerfeature.h"
#include "app/readerfeatures.h"
#include "app/sidebarsplitter.h"
#include "pages/pagetemplate.h"
#include "session/readingsession.h"
#include "widgets/browserview.h"
#include "widgets/errorbox.h"
#include "widgets/messagefilters.h"
#include "widgets/windowcaption.h"

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

Form1::Form1(ProgramFolders folders, QString vendorUrl, QString startFile)
    : m_folders(std::move(folders)), m_vendorUrl(std::move(vendorUrl)),
      m_startFile(std::move(startFile))
{
    buildLayout();
    m_session =
        new ReadingSession(configPath(), aboutTextPath(),
                           {[this](qint32 page) { displayPage(page); },
                            [this](qint64 shownOffset) { m_wb->scrollToTextOffset(shownOffset); }},
                           this);
    m_popupMenu1 = new QMenu(this);
    m_popupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The features get copies of the session and menu pointers, so both must exist by now.
    makeFeatures();
    buildPopupMenu();
    setAcceptDrops(true);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(1000);
    connectHandlers();
    MessageFilterList::add(this, [this](const FilterMessage &message, bool &handled) {
        ApplicationEvents1Message(message, handled);
    });
    m_timer1->start();
    guarded([this] { FormCreate(); });
    makeStripAfterFirstPage();
}

// The view's unanswered scripts are answered as it goes: it goes first, while the session can
// still tell that the window is leaving.
Form1::~Form1()
{
    m_session->leave();
    // Left to QWidget's destructor, the view would go only after this class's own members had been
    // destroyed.
    delete m_wb;
}

void Form1::setDialogs(QDialog *form2, QDialog *form3)
{
    m_form2 = form2;
    m_form3 = form3;
}

void Form1::makeFeatures()
{
    // The last part is what a feature runs after writing a setting, as Comfort does for the font
    // size: set-up reads the settings again, then the page is redrawn with them. If set-up throws,
    // the redraw is skipped.
    const ReaderParts parts{this, m_session, m_wb, m_lPage, m_notices, m_popupMenu1, [this] {
                                FormCreate();
                                RefreshPage();
                            }};
    m_features = makeReaderFeatures(parts, {m_panel4, m_splitter1,
                                            findChild<QWidget *>(QStringLiteral("Panel5")),
                                            findChild<QWidget *>(QStringLiteral("Panel3"))});
}

void Form1::displayPage(qint32 page)
{
    const ReaderState &state = m_session->state();
    setWindowCaption(this, state.CurrentFile);
    setStatusText(statusText(page, state.PageCount));
    // The text comes from the session, which must already hold this page; the number serves only
    // the label.
    WriteDocument(composeDocument(m_settings, m_session->pageText()));
}

void Form1::showSidebar(bool shown)
{
    if (shown) {
        m_splitter1->show();
        m_panel4->show();
    } else {
        m_panel4->hide();
        m_splitter1->hide();
    }
    // Set here so that the button agrees with the sidebar whichever way the change was asked for.
    m_toolButton1->setChecked(shown);
}

void Form1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    // Show events come again after the window was hidden. Set before FormShow, the flag also keeps
    // a nested show event from running it twice.
    m_shownOnce = true;
    if (windowTitle().isEmpty())
        setWindowCaption(this, QString());
    guarded([this] { FormShow(); });
}

void Form1::contextMenuEvent(QContextMenuEvent *event)
{
    m_popupMenu1->popup(event->globalPos());
}
