#pragma once

#include "app/readerfeature.h"

class QLabel;
class QTimer;

// The place inside a page: the line at the top of the view is watched while reading and handed
// to the session, which keeps it; reading straight on across a page's ends by keys, the wheel
// and auto-scroll; and the notice offering the place a book opened at its start was left at.
class PlaceWatch final : public ReaderFeature
{
    Q_OBJECT

public:
    explicit PlaceWatch(const ReaderParts &parts);

    QList<Command> commands() override;
    bool takeInput(const FilterMessage &message) override;

private:
    void watchPlace();
    // Asks the view once more where its top stands, waiting a moment for the answer.
    void lookAtPlaceBeforeLeaving();
    void readOn(int direction, double lines);
    void showResumeOffer();

    QTimer *m_timer;
    bool m_autoScroll = false;
    QWidget *m_resumeNotice;
    QLabel *m_resumeText;
};
