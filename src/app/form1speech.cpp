#include "app/form1.h"
#include "pages/pagetemplate.h"
#include "pages/sentences.h"
#include "settings/comfortsettings.h"
#include "settings/configfile.h"
#include "widgets/browserview.h"
#include "widgets/errorbox.h"
#include "widgets/messagefilters.h"

#include <QKeyEvent>
#include <QTextToSpeech>

// Reading aloud: sentence by sentence from the line at the top of the view, the sentence being
// said kept at the top, on into the following pages.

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

void Form1::readAloud()
{
    if (m_readingAloud) {
        stopReadingAloud();
        return;
    }
    if (m_state.CurrentFile.isEmpty())
        return;
    if (!m_speech) {
        m_speech = newSpeech(this);
        chooseChineseVoice(m_speech);
        connect(m_speech, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
            if (state == QTextToSpeech::Error) {
                stopReadingAloud();
            } else if (state == QTextToSpeech::Ready && m_readingAloud) {
                m_saying = false;
                sayNextSentenceGuarded();
            }
        });
    }
    m_speech->setRate(speechRate(ConfigFile(configPath()).snapshot()) / double(FastestSpeechRate));
    const quint64 shown = m_shownPages;
    m_wb->readTopTextOffset([this, shown](qint64 offset) {
        if (shown == m_shownPages && !m_readingAloud) {
            m_readingAloud = true;
            readOnFromTop(offset);
            if (m_speech->state() == QTextToSpeech::Ready)
                sayNextSentenceGuarded();
        }
    });
}

void Form1::readOnFromTop(qint64 shownOffset)
{
    m_readFrom = shownOffset < 0 ? 0 : pageOffsetOfShown(m_pageText, shownOffset);
    m_readShown = m_shownPages;
    m_saying = false;
}

// A page the reader turned to while a sentence was said is read on from the line at its top,
// once the view says which that is.
void Form1::readOnAfterTurn()
{
    m_saying = true;
    const quint64 shown = m_shownPages;
    m_wb->readTopTextOffset([this, shown](qint64 offset) {
        if (!m_readingAloud)
            return;
        if (shown == m_shownPages)
            readOnFromTop(offset);
        m_saying = false;
        sayNextSentenceGuarded();
    });
}

// At the end of the page's text the next page is shown and read from its start.
void Form1::sayNextSentence()
{
    if (m_saying)
        return;
    if (m_readShown != m_shownPages) {
        readOnAfterTurn();
        return;
    }
    Sentence sentence = nextSentence(m_pageText, m_readFrom);
    if (sentence.start < 0) {
        const qint32 page = m_state.CurrentPage;
        if (page < m_state.PageCount)
            bNextClick();
        if (m_state.CurrentPage == page) {
            stopReadingAloud();
            return;
        }
        m_readShown = m_shownPages;
        sentence = nextSentence(m_pageText, 0);
        if (sentence.start < 0) {
            stopReadingAloud();
            return;
        }
    }
    m_readFrom = sentence.start + sentence.length;
    m_wb->scrollToTextOffset(shownLength(QStringView(m_pageText).first(sentence.start)));
    m_saying = true;
    m_speech->say(m_pageText.sliced(sentence.start, sentence.length));
}

// A page that fails to show ends the reading: nothing more is said to go on from.
void Form1::sayNextSentenceGuarded()
{
    if (!guarded([this] { sayNextSentence(); }))
        stopReadingAloud();
}

void Form1::stopReadingAloud()
{
    m_readingAloud = false;
    m_saying = false;
    if (m_speech)
        m_speech->stop();
}

bool Form1::takeReadAloudInput(const FilterMessage &message)
{
    if (!m_readingAloud)
        return false;
    const QEvent *event = message.event;
    if (event->type() == QEvent::MouseButtonPress &&
        isDescendantOf(message.target, m_wb->viewWindow())) {
        stopReadingAloud();
        return false;
    }
    const QKeyEvent *key = keyPressInWindow(message, this);
    if (!key || key->key() != Qt::Key_Escape || (key->modifiers() & ~Qt::KeypadModifier))
        return false;
    stopReadingAloud();
    return true;
}
