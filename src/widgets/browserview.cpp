#include "widgets/browserview.h"

#include "widgets/errorbox.h"
#include "widgets/rendererguard.h"
#include "widgets/vendorpage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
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

BrowserView::BrowserView(QString appDir, QWidget *parent, Source source)
    : QWidget(parent), m_appDir(std::move(appDir)), m_view(new QWebEngineView(this))
{
    // First of all: the settings below belong to the page.
    if (source == Source::Network) {
        m_view->setPage(new VendorPage(m_view));
        new RendererGuard(m_view->page());
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The engine's own context menu must never show; the program's filters decide instead.
    m_view->setContextMenuPolicy(Qt::PreventContextMenu);
    m_view->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    // Nothing shows a page's icon, so asking the server for one is a request of no use.
    m_view->settings()->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    connect(m_view, &QWebEngineView::loadStarted, this, [this] { m_loading = true; });
    connect(m_view, &QWebEngineView::loadFinished, this, [this](bool ok) {
        // The load that a dead renderer broke off ends before the blank one starts.
        if (m_recovery == Recovery::Queued) {
            Q_EMIT loadFinished(ok);
            return;
        }
        m_recovery = Recovery::None;
        m_loading = false;
        if (m_hasPendingPage) {
            m_hasPendingPage = false;
            writeNow(std::exchange(m_pendingPage, QString()));
        }
        Q_EMIT loadFinished(ok);
    });
    connect(m_view, &QWebEngineView::renderProcessTerminated, this, &BrowserView::rendererEnded);
}

void BrowserView::Navigate(const QString &url)
{
    m_hasPendingPage = false;
    m_pendingPage.clear();
    m_recovery = Recovery::None;
    m_rendererLost = false;
    m_loading = true;
    if (url == QLatin1String("about:blank"))
        m_view->setHtml(QString(), QUrl::fromLocalFile(m_appDir));
    else
        m_view->load(QUrl(url));
}

void BrowserView::writePage(const QString &html)
{
    if (holdWhileRendererIsDown(html))
        return;
    if (m_loading) {
        hold(html);
        return;
    }
    writeNow(html);
}

void BrowserView::hold(const QString &html)
{
    m_pendingPage = html;
    m_hasPendingPage = true;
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

// A dead renderer leaves no document to write into, so the view takes a blank one again, once:
// a renderer that dies again at once stays dead until the next page asks for one.
void BrowserView::rendererEnded()
{
    if (m_recovery == Recovery::None) {
        m_recovery = Recovery::Queued;
        QMetaObject::invokeMethod(this, &BrowserView::recoverRenderer, Qt::QueuedConnection);
        return;
    }
    if (m_recovery == Recovery::Queued)
        return;
    m_recovery = Recovery::None;
    m_rendererLost = true;
    m_loading = false;
    if (!std::exchange(m_hasPendingPage, false))
        return;
    m_pendingPage.clear();
    // Told from the event loop: a modal box must not run inside the engine's own callback.
    QTimer::singleShot(0, this, [] {
        guarded([] { throw AppError(QStringLiteral("页面无法显示：浏览器的渲染进程已退出")); });
    });
}

void BrowserView::recoverRenderer()
{
    if (m_recovery != Recovery::Queued)
        return;
    m_recovery = Recovery::Loading;
    m_loading = true;
    m_view->setHtml(QString(), QUrl::fromLocalFile(m_appDir));
}

// Held pages are written once the blank document has loaded again.
bool BrowserView::holdWhileRendererIsDown(const QString &html)
{
    if (m_recovery == Recovery::None && !m_rendererLost)
        return false;
    hold(html);
    if (std::exchange(m_rendererLost, false)) {
        m_recovery = Recovery::Queued;
        recoverRenderer();
    }
    return true;
}

QWidget *BrowserView::viewWindow() const
{
    return m_view;
}
