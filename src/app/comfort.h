#pragma once

#include "app/readerfeature.h"

#include <QPalette>

// Reading comforts: the font size from the keys and the wheel, night reading, the page's font.
class Comfort final : public ReaderFeature
{
    Q_OBJECT

public:
    explicit Comfort(const ReaderParts &parts);
    ~Comfort() override;

    QList<Command> commands() override;
    bool takeInput(const FilterMessage &message) override;
    void readSettings(const ConfigFile::Snapshot &snapshot) override;

    // The font size a pixel up or down, redrawn at the same line.
    void zoomBy(int steps);
    // Night reading: the night colours on the page and a dark window, or back again.
    void toggleNight();

private:
    void showNight(bool night);

    // Wheel turns toward the next font size step, in eighths of a degree.
    int m_zoomWheel = 0;
    bool m_night = false;
    // The program's palette before night reading took it over.
    QPalette m_dayPalette;
};
