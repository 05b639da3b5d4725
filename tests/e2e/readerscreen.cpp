/*
 * Polls a part of the reader's window until its picture stops changing, judging each capture by
 * the pixel measures of screenimages.h.
 */
#include "e2e/readerscreen.h"

#include "e2e/readerprocess.h"
#include "e2e/screenimages.h"

#include <QTest>

QImage settledArea(const ReaderProcess &reader, const QRect &area, const QImage &differentFrom,
                   int timeoutMs)
{
    QImage previous;
    QImage settled;
    const bool found = QTest::qWaitFor(
        [&] {
            const QImage current = reader.screenshot().copy(area);
            // The first poll has nothing to compare with and never counts as stable, so at least
            // two captures are taken.
            const bool stable = !previous.isNull() && differingPixels(current, previous) == 0;
            previous = current;
            if (stable && showsText(current) &&
                (differentFrom.isNull() || differingPixels(current, differentFrom) > 0))
                settled = current;
            return !settled.isNull();
        },
        timeoutMs);
    return found ? settled : QImage();
}
