#include "app/form1.h"
#include "base/nativepath.h"
#include "session/readingsession.h"
#include "widgets/errorbox.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

// The first dropped URL that names a local file, as the user reads its name; empty when
// none does.
QString droppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        // The raw bytes, since a GBK name is no UTF-8 that QUrl could decode.
        const QString path = decodeFilePath(
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
        if (isExistingFile(path))
            return path;
    }
    return {};
}

} // namespace

void Form1::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void Form1::dragMoveEvent(QDragMoveEvent *event)
{
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent *event)
{
    const QString file = droppedFile(event->mimeData());
    if (file.isEmpty())
        return;
    event->acceptProposedAction();
    guarded([&] { m_session->resume(file); });
}
