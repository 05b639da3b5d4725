/*
 * Speaks the page one sentence at a time, driven by the speech engine's state. toggle() starts
 * from the view's top line; each time the engine becomes ready, sayNextSentence() finds the next
 * sentence from m_readFrom, scrolls to it and speaks it. m_readShown tells which showing of a page
 * m_readFrom counts in, so a page turned by the reader is noticed. m_saying bars a second start
 * while a sentence is spoken or the view is being asked.
 */
#include "app/readaloud.h"

#include "pages/pagetemplate.h"
#include "pages/sentences.h"
#include "pages/textsearch.h"
#include "session/readingsession.h"
#include "settings/comfortsettings.h"
#include "settings/configfile.h"
#include "widgets/browserview.h"
#include "widgets/errorbox.h"
#include "widgets/messagefilters.h"

#include <QKeyEvent>
#include <QTextToSpeech>

namespace {

// speech-dispatcher brings the Chinese voices of espeak-ng; flite speaks English alone.
QTextToSpeech *newSpeech(QObject *parent)
{
    const QString preferred = QStringLiteral("speechd");
    return QTextToSpeech::availableEngines().contains(preferred)
               ? new QTextToSpeech(preferred, parent)
               : new QTextToSpeech(parent);
}

// A Chinese locale when the engine knows one; espeak-ng keeps its Mandarin ("cmn"), a language
// Qt does not name, among the voices of the C locale.
void chooseChineseVoice(QTextToSpeech *speech)
{
    const QList<QLocale> locales = speech->availableLocales();
    for (const QLocale &locale : locales) {
        if (locale.language() == QLocale::Chinese) {
            speech->setLocale(locale);
            return;
        }
    }
    if (!locales.contains(QLocale::c()))
        return;
    const QLocale before = speech->locale();
    // availableVoices() lists the voices of the current locale, so the locale has to change before
    // the search. If no voice matches, the former locale is put back below.
    speech->setLocale(QLocale::c());
    for (const QVoice &voice : speech->availableVoices()) {
        if (voice.name().contains(QLatin1String("Mandarin"))) {
            speech->setVoice(voice);
            return;
        }
    }
    speech->setLocale(before);
}

} // namespace

ReadAloud::ReadAloud(const ReaderParts &parts) : ReaderFeature(parts) {}

QList<Command> ReadAloud::commands()
{
    return {
        {"ReadAloud", QStringLiteral("朗读(&Y)"), QKeySequence(Qt::Key_F8), [this] { toggle(); }}};
}

void ReadAloud::toggle()
{
    if (m_readingAloud) {
        stop();
        return;
    }
    ReadingSession *session = m_parts.session;
    if (session->state().CurrentFile.isEmpty())
        return;
    // The engine is made and its voice chosen at the first use, then kept for later readings.
    if (!m_speech) {
        m_speech = newSpeech(this);
        chooseChineseVoice(m_speech);
        connect(m_speech, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
            if (state == QTextToSpeech::Error) {
                stop();
            } else if (state == QTextToSpeech::Ready && m_readingAloud) {
                m_saying = false;
                sayNextSentenceGuarded();
            }
        });
    }
    // Read at each start, so a changed pace takes effect the next time reading begins. Qt's rate
    // runs from -1.0 to 1.0 with 0.0 as normal; dividing by the fastest setting makes that one
    // 1.0.
    m_speech->setRate(speechRate(ConfigFile(session->configPath()).snapshot()) /
                      double(FastestSpeechRate));
    const quint64 shown = session->shownPages();
    m_parts.view->readTopTextOffset([this, session, shown](qint64 offset) {
        // Two quick toggles may both ask the view before either answer comes: the first answer
        // starts the reading and the second is ignored.
        if (shown == session->shownPages() && !m_readingAloud) {
            m_readingAloud = true;
            readOnFromTop(offset);
            // An engine that is not ready yet starts through stateChanged instead.
            if (m_speech->state() == QTextToSpeech::Ready)
                sayNextSentenceGuarded();
        }
    });
}

void ReadAloud::readOnFromTop(qint64 shownOffset)
{
    const ReadingSession *session = m_parts.session;
    // The view counts in the shown text and m_readFrom in the page's text, so the offset is
    // converted. A negative offset, when the view names no line, starts at the top of the page.
    m_readFrom = shownOffset < 0 ? 0 : pageOffsetOfShown(session->pageText(), shownOffset);
    m_readShown = session->shownPages();
    m_saying = false;
}

// A page the reader turned to while a sentence was said is read on from the line at its top,
// once the view says which that is.
void ReadAloud::readOnAfterTurn()
{
    // Set though nothing is being said, to hold off sayNextSentence() until the view has answered.
    m_saying = true;
    const ReadingSession *session = m_parts.session;
    const quint64 shown = session->shownPages();
    m_parts.view->readTopTextOffset([this, session, shown](qint64 offset) {
        if (!m_readingAloud)
            return;
        // If the page was turned again meanwhile, m_readShown stays out of date, and
        // sayNextSentence() then asks anew for the page now shown.
        if (shown == session->shownPages())
            readOnFromTop(offset);
        m_saying = false;
        sayNextSentenceGuarded();
    });
}

// At the end of the page's text the next page is shown and read from its start.
void ReadAloud::sayNextSentence()
{
    ReadingSession *session = m_parts.session;
    if (m_saying)
        return;
    if (m_readShown != session->shownPages()) {
        readOnAfterTurn();
        return;
    }
    Sentence sentence = nextSentence(session->pageText(), m_readFrom);
    if (sentence.start < 0) {
        const qint32 page = session->state().CurrentPage;
        session->next();
        // A page number that next() left unchanged means there is nowhere further to go.
        if (session->state().CurrentPage == page) {
            stop();
            return;
        }
        // This turn was made by the reading itself. Without the update it would pass for one by
        // the reader at the next sentence.
        m_readShown = session->shownPages();
        sentence = nextSentence(session->pageText(), 0);
        // One following page is tried; if it holds no sentence either, reading ends.
        if (sentence.start < 0) {
            stop();
            return;
        }
    }
    const QString &text = session->pageText();
    // A sentence at 40 with length 12 sets the next search to 52. The scroll goes to the shown
    // length of the first 40 characters, as the view counts in shown text.
    m_readFrom = sentence.start + sentence.length;
    m_parts.view->scrollToTextOffset(shownLength(QStringView(text).first(sentence.start)));
    m_saying = true;
    m_speech->say(text.sliced(sentence.start, sentence.length));
}

// A page that fails to show ends the reading: nothing more is said to go on from.
void ReadAloud::sayNextSentenceGuarded()
{
    if (!guarded([this] { sayNextSentence(); }))
        stop();
}

void ReadAloud::stop()
{
    // Cleared before the engine is stopped, so that the ready state that follows does not start
    // another sentence.
    m_readingAloud = false;
    m_saying = false;
    if (m_speech)
        m_speech->stop();
}

bool ReadAloud::takeInput(const FilterMessage &message)
{
    if (!m_readingAloud)
        return false;
    const QEvent *event = message.event;
    if (event->type() == QEvent::MouseButtonPress &&
        isDescendantOf(message.target, m_parts.view->viewWindow())) {
        // The click still goes on to the page, whereas Esc below is used up by stopping. Clicks
        // outside the view do not stop the reading.
        stop();
        return false;
    }
    const QKeyEvent *key = keyPressInWindow(message, m_parts.window);
    if (!key || key->key() != Qt::Key_Escape || (key->modifiers() & ~Qt::KeypadModifier))
        return false;
    stop();
    return true;
}
