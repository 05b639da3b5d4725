#pragma once

#include "base/apperror.h"

#include <QByteArray>
#include <QString>
#include <functional>

// The syncs that make replaced files durable run on a thread of their own, so the thread that
// writes never waits for the disk. Syncs of one file coalesce: the one pending syncs whatever
// the file holds when its turn comes, which a newer write only brings up to date.

// Syncs file, the name a replace of `reported` ended in, and then the folder that holds it,
// through the fdatasync that fileCalls() holds now.
void syncLater(const QByteArray &file, const QByteArray &folder, const QString &reported);

// Waits until every sync asked for so far has run. The program's end waits for them as well.
void flushPendingSyncs();

// Receives, on the syncing thread, the error that names the replaced file of each sync that
// failed; an empty function ends the reports, and none is made after that call returns.
void setSyncFailureReport(std::function<void(const AppError &)> report);
