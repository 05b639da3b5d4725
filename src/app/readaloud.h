#pragma once

#include "app/readerfeature.h"

class QTextToSpeech;

// Reading aloud: sentence by sentence from the line at the top of the view, the sentence being
// said kept at the top, on into the following pages.
class ReadAloud final : public ReaderFeature
{
    Q_OBJECT

public:
    explicit ReadAloud(const ReaderParts &parts);

    QList<Command> commands() override;
    // Esc and a click in the page stop reading aloud.
    bool takeInput(const FilterMessage &message) override;

    // From the line at the top of the view, on across pages; again, it stops.
    void toggle();
    bool readsAloud() const { return m_readingAloud; }

private:
    // Reading goes on from the line at the view's top (shownOffset in the shown text).
    void readOnFromTop(qint64 shownOffset);
    void readOnAfterTurn();
    void sayNextSentence();
    void sayNextSentenceGuarded();
    void stop();

    QTextToSpeech *m_speech = nullptr;
    bool m_readingAloud = false;
    // Where in the page's text the next sentence is looked for, the page shown that it counts
    // in, and whether one is being said.
    qsizetype m_readFrom = 0;
    quint64 m_readShown = 0;
    bool m_saying = false;
};
