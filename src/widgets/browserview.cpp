#include "widgets/browserview.h"

#include <QChildEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// document.open() keeps the window's timers, so the old page's auto-scroll would run on into the
// new one: clear every timer first, then write the new document whole. Pages ask their pre
// blocks to wrap long lines with word-wrap, which this engine honours only with pre-wrap.
// Pages expect their body to fill the view, but here the body's margins belong to the root
// element: presses there go to the body's mouse handlers, and a selection started there is
// refused as the body refuses one.
const char WriteScript[] = R"JS(
(function (html) {
    var last = setTimeout(function () {}, 0);
    for (var id = 0; id <= last; ++id) { clearTimeout(id); clearInterval(id); }
    document.open();
    document.write(html);
    document.close();
    var wrap = document.createElement('style');
    wrap.textContent = 'pre { white-space: pre-wrap; }';
    (document.head || document.documentElement).appendChild(wrap);
    var root = document.documentElement;
    ['mousedown', 'mousemove', 'mouseup'].forEach(function (type) {
        root.addEventListener(type, function (e) {
            var body = document.body;
            if (e.target === root && body && body['on' + type])
                body['on' + type].call(body, e);
        });
    });
    document.addEventListener('selectstart', function (e) {
        if (!document.body || !document.body.contains(e.target))
            e.preventDefault();
    });
})(%1);
)JS";

QString jsStringLiteral(const QString &text)
{
    // A one-element JSON array is a valid JavaScript expression; take its element.
    QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json) + QStringLiteral("[0]");
}

} // namespace

BrowserView::BrowserView(QString appDir, QWidget *parent)
    : QWidget(parent), m_appDir(std::move(appDir)), m_view(new QWebEngineView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The engine's own context menu must never show; the program's filters decide instead.
    m_view->setContextMenuPolicy(Qt::PreventContextMenu);
    m_view->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    // Nothing shows a page's icon, so asking the server for one is a request of no use.
    m_view->settings()->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    // Drops belong to the window around the view, and the engine never navigates to one.
    m_view->settings()->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    m_view->setAcceptDrops(false);
    m_view->installEventFilter(this);
    connect(m_view, &QWebEngineView::loadStarted, this, [this] { m_loading = true; });
    connect(m_view, &QWebEngineView::loadFinished, this, [this](bool ok) {
        m_loading = false;
        if (m_hasPendingPage) {
            m_hasPendingPage = false;
            writeNow(std::exchange(m_pendingPage, QString()));
        }
        Q_EMIT loadFinished(ok);
    });
}

void BrowserView::Navigate(const QString &url)
{
    m_hasPendingPage = false;
    m_pendingPage.clear();
    m_loading = true;
    if (url == QLatin1String("about:blank"))
        m_view->setHtml(QString(), QUrl::fromLocalFile(m_appDir));
    else
        m_view->load(QUrl(url));
}

void BrowserView::writePage(const QString &html)
{
    if (m_loading) {
        m_pendingPage = html;
        m_hasPendingPage = true;
        return;
    }
    writeNow(html);
}

void BrowserView::writeNow(const QString &html)
{
    m_view->page()->runJavaScript(QString::fromLatin1(WriteScript).arg(jsStringLiteral(html)));
}

void BrowserView::readBodyMarkup(std::function<void(const QString &)> answer)
{
    static const QString script =
        QStringLiteral("(function(){try{return "
                       "document.body?document.body.outerHTML:'';}catch(e){return '';}})()");
    m_view->page()->runJavaScript(script, [answer = std::move(answer)](const QVariant &result) {
        answer(result.typeId() == QMetaType::QString ? result.toString() : QString());
    });
}

bool BrowserView::eventFilter(QObject *watched, QEvent *event)
{
    // The engine's widgets ask for drops as they come; refuse them once they are ready.
    if (watched == m_view && event->type() == QEvent::ChildPolished) {
        if (auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
            child->setAcceptDrops(false);
    }
    return QWidget::eventFilter(watched, event);
}

QWidget *BrowserView::viewWindow() const
{
    return m_view;
}
