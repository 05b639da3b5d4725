/*
 * Builds the features for one window; ReaderFeature's constructor parents them to it, so the
 * caller need not delete them.
 */
#include "app/readerfeatures.h"

#include "app/bookmarks.h"
#include "app/bookmenus.h"
#include "app/bookshelf.h"
#include "app/comfort.h"
#include "app/finding.h"
#include "app/fullscreen.h"
#include "app/keyhelp.h"
#include "app/placewatch.h"
#include "app/readaloud.h"

QList<ReaderFeature *> makeReaderFeatures(const ReaderParts &parts, const QList<QWidget *> &frame)
{
    // Braces evaluate left to right, so the features are also constructed in this order.
    return {new Finding(parts),           new PlaceWatch(parts), new Comfort(parts),
            new ReadAloud(parts),         new Bookmarks(parts),  new Bookshelf(parts),
            new FullScreen(parts, frame), new KeyHelp(parts),    new BookMenus(parts)};
}
