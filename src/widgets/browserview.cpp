#include "widgets/browserview.h"

#include "widgets/errorbox.h"
#include "widgets/localfileguard.h"
#include "widgets/networkpage.h"
#include "widgets/rendererguard.h"

#include <QChildEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

const char EngineLanguage[] = "zh-CN";

// document.open() keeps the window's timers, so the old page's auto-scroll would run on into the
// new one: clear every timer first, then write the new document whole. Pages ask their pre
// blocks to wrap long lines with word-wrap, which this engine honours only with pre-wrap.
// Pages expect their body to fill the view, but here the body's margins belong to the root
// element: presses there go to the body's mouse handlers, and a selection started there is
// refused as the body refuses one. A written document starts at its top, as a new one does.
// The page goes between head and tail as a single-quoted string literal.
const char WriteScriptHead[] = R"JS(
(function (html) {
    var last = setTimeout(function () {}, 0);
    for (var id = 0; id <= last; ++id) { clearTimeout(id); clearInterval(id); }
    document.open();
    document.write(html);
    document.close();
    window.scrollTo(0, 0);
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
})(')JS";
const char WriteScriptTail[] = "');";

// Text nodes of a long pre block may be split; the offsets run over all of them, and a range
// that runs on past the page ends with it. A selection made before the written document has
// finished loading would be cleared, so it waits for that.
const char SelectScript[] = R"JS(
(function (from, to) {
    function select() {
        var pre = document.querySelector('pre');
        if (!pre)
            return;
        var walker = document.createTreeWalker(pre, NodeFilter.SHOW_TEXT);
        var range = document.createRange();
        var at = 0, started = false, node;
        while ((node = walker.nextNode())) {
            var end = at + node.data.length;
            if (!started && from <= end) {
                range.setStart(node, from - at);
                started = true;
            }
            range.setEnd(node, Math.min(to, end) - at);
            if (to <= end)
                break;
            at = end;
        }
        var selection = window.getSelection();
        selection.removeAllRanges();
        selection.addRange(range);
        var box = range.getBoundingClientRect();
        window.scrollTo(0, window.pageYOffset + box.top - window.innerHeight / 3);
    }
    if (document.readyState === 'complete')
        select();
    else
        window.addEventListener('load', function () { setTimeout(select, 0); });
})(%1, %2);
)JS";

// The text of the page's pre block as offsets over its text nodes, and the box of the character
// at an offset: a line break has none, so the next character that has one stands for it.
const char TextBoxesScript[] = R"JS(
function kavrinText() {
    var pre = document.querySelector('pre');
    if (!pre)
        return null;
    var walker = document.createTreeWalker(pre, NodeFilter.SHOW_TEXT);
    var nodes = [], starts = [], total = 0, node;
    while ((node = walker.nextNode())) {
        nodes.push(node);
        starts.push(total);
        total += node.data.length;
    }
    var range = document.createRange();
    function boxAt(offset) {
        for (var at = offset; at < Math.min(total, offset + 256); ++at) {
            var low = 0, high = nodes.length - 1;
            while (low < high) {
                var mid = (low + high + 1) >> 1;
                if (starts[mid] <= at) low = mid; else high = mid - 1;
            }
            var inNode = at - starts[low];
            range.setStart(nodes[low], inNode);
            range.setEnd(nodes[low], inNode + 1);
            var boxes = range.getClientRects();
            if (boxes.length)
                return boxes[boxes.length - 1];
        }
        return null;
    }
    return { total: total, boxAt: boxAt };
}
function kavrinLineHeight() {
    var pre = document.querySelector('pre');
    var height = pre ? parseFloat(getComputedStyle(pre).lineHeight) : NaN;
    return isNaN(height) ? 20 : height;
}
)JS";

// The first character whose line reaches below the top of the view: lines run down as offsets
// rise, so a binary search over the offsets finds it.
const char TopOffsetScript[] = R"JS(
(function () {
    var text = kavrinText();
    if (!text)
        return -1;
    var low = 0, high = text.total;
    while (low < high) {
        var mid = (low + high) >> 1;
        var box = text.boxAt(mid);
        if (box && box.bottom <= 0.5) low = mid + 1; else high = mid;
    }
    return low;
})()
)JS";

// Puts the line of a character at the top of the view, once the page written last is in place.
const char ScrollToOffsetScript[] = R"JS(
(function (offset) {
    function scroll() {
        var text = kavrinText();
        var box = text && text.boxAt(offset);
        if (box)
            window.scrollTo(0, window.pageYOffset + box.top);
    }
    if (document.readyState === 'complete')
        scroll();
    else
        window.addEventListener('load', function () { setTimeout(scroll, 0); });
})(%1);
)JS";

const char ScrollToEndScript[] = R"JS(
(function () {
    function scroll() { window.scrollTo(0, document.documentElement.scrollHeight); }
    if (document.readyState === 'complete')
        scroll();
    else
        window.addEventListener('load', function () { setTimeout(scroll, 0); });
})();
)JS";

// Scrolls by lines, or by a screen less one line when lines is 0; false when the view already
// stood at that end.
const char ScrollByScript[] = R"JS(
(function (direction, lines) {
    var root = document.documentElement;
    var top = window.pageYOffset;
    var bottom = Math.max(root.scrollHeight, document.body ? document.body.scrollHeight : 0);
    if (direction > 0 ? top + window.innerHeight >= bottom - 1 : top <= 0)
        return false;
    var line = kavrinLineHeight();
    var step = lines > 0 ? lines * line : Math.max(window.innerHeight - line, 1);
    window.scrollBy(0, direction * step);
    return true;
})(%1, %2)
)JS";

const char AtEndScript[] = R"JS(
(function () {
    var bottom = Math.max(document.documentElement.scrollHeight,
                          document.body ? document.body.scrollHeight : 0);
    return window.pageYOffset + window.innerHeight >= bottom - 1;
})()
)JS";

// How a character stands inside a single-quoted script literal; empty when as itself.
QLatin1String literalEscape(QChar c)
{
    switch (c.unicode()) {
    case '\\':
        return QLatin1String("\\\\");
    case '\'':
        return QLatin1String("\\'");
    case '\n':
        return QLatin1String("\\n");
    case '\r':
        return QLatin1String("\\r");
    case 0x2028:
        return QLatin1String("\\u2028");
    case 0x2029:
        return QLatin1String("\\u2029");
    default:
        return {};
    }
}

// The write script for html, built in one pass into a string of its final size: a page of a
// huge WordsPerPage is copied once on its way here, not re-encoded into a JSON text and back.
QString writeScript(const QString &html)
{
    const QLatin1String head(WriteScriptHead);
    const QLatin1String tail(WriteScriptTail);
    qsizetype size = head.size() + html.size() + tail.size();
    for (QChar c : html)
        size += qMax<qsizetype>(literalEscape(c).size() - 1, 0);
    QString script(size, Qt::Uninitialized);
    QChar *out = script.data();
    const auto put = [&out](QLatin1String text) {
        for (char c : text)
            *out++ = QLatin1Char(c);
    };
    put(head);
    for (QChar c : html) {
        const QLatin1String escape = literalEscape(c);
        if (escape.isEmpty())
            *out++ = c;
        else
            put(escape);
    }
    put(tail);
    return script;
}

// The engine's own pages (an unreachable site, say) in Chinese whatever the locale. The engine
// reads its language once, when the first view starts it.
void chooseEngineLanguage()
{
    static const bool chosen = [] {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --lang=" + EngineLanguage);
        return true;
    }();
    Q_UNUSED(chosen);
}

// Text in a page's default families (a pre block's fixed font above all) takes CJK faces, so
// that quotes, dashes and ellipses are as wide as a Chinese character under any locale.
void useChineseFonts(QWebEngineSettings *settings)
{
    settings->setFontFamily(QWebEngineSettings::StandardFont, QStringLiteral("Noto Sans CJK SC"));
    settings->setFontFamily(QWebEngineSettings::SansSerifFont, QStringLiteral("Noto Sans CJK SC"));
    settings->setFontFamily(QWebEngineSettings::FixedFont, QStringLiteral("Noto Sans Mono CJK SC"));
    settings->setFontFamily(QWebEngineSettings::SerifFont, QStringLiteral("Noto Serif CJK SC"));
}

// A page from the network gets its own kind of page before anything is set: the settings
// belong to the page.
QWebEngineView *newChineseView(QWidget *parent, BrowserView::Source source)
{
    chooseEngineLanguage();
    auto *view = new QWebEngineView(parent);
    if (source == BrowserView::Source::Network) {
        view->setPage(new NetworkPage(view));
        new RendererGuard(view->page());
    }
    useChineseFonts(view->settings());
    view->page()->profile()->setHttpAcceptLanguage(QString::fromLatin1(EngineLanguage));
    return view;
}

// Calls a function from the event loop once the widget has painted next.
class AfterNextPaint final : public QObject
{
public:
    AfterNextPaint(QWidget *widget, std::function<void()> then)
        : QObject(widget), m_then(std::move(then))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_then) {
            QTimer::singleShot(0, parent(), std::exchange(m_then, {}));
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_then;
};

} // namespace

BrowserView::BrowserView(QString appDir, QWidget *parent, Source source)
    : QWidget(parent), m_appDir(std::move(appDir)), m_view(newChineseView(this, source))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The engine's own context menu must never show; the program's filters decide instead.
    m_view->setContextMenuPolicy(Qt::PreventContextMenu);
    m_view->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    m_view->page()->setUrlRequestInterceptor(new LocalFileGuard(m_view->page()));
    // Nothing shows a page's icon, so asking the server for one is a request of no use.
    m_view->settings()->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    // Drops belong to the window around the view, and the engine never navigates to one.
    m_view->settings()->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    m_view->setAcceptDrops(false);
    m_view->installEventFilter(this);
    connect(m_view, &QWebEngineView::loadStarted, this, [this] {
        if (m_state == State::Ready)
            m_state = State::Loading;
    });
    connect(m_view, &QWebEngineView::loadFinished, this, &BrowserView::finishLoad);
    connect(m_view, &QWebEngineView::renderProcessTerminated, this, &BrowserView::rendererEnded);
}

void BrowserView::Navigate(const QString &url)
{
    m_held.reset();
    m_shownPage.clear();
    m_state = State::Loading;
    if (url == QLatin1String("about:blank"))
        m_view->setHtml(QString(), QUrl::fromLocalFile(m_appDir));
    else
        m_view->load(QUrl(url));
}

// Held pages are written once a document is in place: a dead renderer first loads a blank
// one again.
void BrowserView::writePage(const QString &html)
{
    if (m_state == State::Ready || m_state == State::Restoring) {
        m_state = State::Ready;
        writeNow(html);
        return;
    }
    m_held = HeldPage{html, {}};
    if (m_state == State::RendererLost) {
        m_state = State::RecoveryQueued;
        recoverRenderer();
    }
}

void BrowserView::selectText(qint64 from, qint64 to)
{
    runOnWrittenPage(QString::fromLatin1(SelectScript).arg(from).arg(to));
}

void BrowserView::scrollToTextOffset(qint64 offset)
{
    runOnWrittenPage(QString::fromLatin1(TextBoxesScript) +
                     QString::fromLatin1(ScrollToOffsetScript).arg(offset));
}

void BrowserView::scrollToEnd()
{
    runOnWrittenPage(QString::fromLatin1(ScrollToEndScript));
}

void BrowserView::startAutoScroll()
{
    // The page's own double-click handler, as if the reader had double-clicked the new page.
    runOnWrittenPage(QStringLiteral("if (typeof initialize === 'function') initialize();"));
}

void BrowserView::runOnWrittenPage(const QString &script)
{
    if (m_held)
        m_held->followUps.append(script);
    else
        m_view->page()->runJavaScript(script);
}

void BrowserView::readTopTextOffset(std::function<void(qint64 offset)> answer)
{
    if (m_state != State::Ready || m_held) {
        answer(-1);
        return;
    }
    m_view->page()->runJavaScript(QString::fromLatin1(TextBoxesScript) +
                                      QString::fromLatin1(TopOffsetScript),
                                  [answer = std::move(answer)](const QVariant &result) {
                                      bool converted = false;
                                      const qint64 offset = result.toLongLong(&converted);
                                      answer(converted ? offset : -1);
                                  });
}

void BrowserView::scrollBy(int direction, double lines, std::function<void(bool moved)> answer)
{
    m_view->page()->runJavaScript(
        QString::fromLatin1(TextBoxesScript) +
            QString::fromLatin1(ScrollByScript).arg(direction).arg(lines),
        [answer = std::move(answer)](const QVariant &result) { answer(result.toBool()); });
}

void BrowserView::readAtEnd(std::function<void(bool atEnd)> answer)
{
    m_view->page()->runJavaScript(
        QString::fromLatin1(AtEndScript),
        [answer = std::move(answer)](const QVariant &result) { answer(result.toBool()); });
}

bool BrowserView::showsWrittenPage() const
{
    return m_state == State::Ready && !m_held;
}

void BrowserView::afterWrittenPages(std::function<void()> then)
{
    // A script runs after the ones sent before it, the writes among them; the page they wrote
    // is on screen once the view has painted after that.
    const auto ask = [view = QPointer<QWebEngineView>(m_view), then = std::move(then)] {
        if (!view)
            return;
        view->page()->runJavaScript(QStringLiteral("0"), [view, then](const QVariant &) {
            if (QWidget *drawn = view ? view->focusProxy() : nullptr)
                new AfterNextPaint(drawn, then);
        });
    };
    if (m_state == State::Ready && !m_held)
        ask();
    else
        connect(this, &BrowserView::loadFinished, this, ask, Qt::SingleShotConnection);
}

void BrowserView::finishLoad(bool ok)
{
    // The load that a dead renderer broke off ends before the blank one starts.
    if (m_state == State::RecoveryQueued) {
        Q_EMIT loadFinished(ok);
        return;
    }
    const bool recovered = m_state == State::Recovering;
    if (m_state != State::RendererLost)
        m_state = State::Ready;
    if (recovered && !m_held && !m_shownPage.isEmpty()) {
        // A page that kills each renderer it is written into is not written again and again.
        m_state = State::Restoring;
        writeNow(m_shownPage, [view = QPointer<BrowserView>(this)] {
            if (view && view->m_state == State::Restoring)
                view->m_state = State::Ready;
        });
    } else if (const std::optional<HeldPage> held = std::exchange(m_held, std::nullopt)) {
        writeNow(held->html);
        for (const QString &script : held->followUps)
            m_view->page()->runJavaScript(script);
    }
    Q_EMIT loadFinished(ok);
}

void BrowserView::writeNow(const QString &html, const std::function<void()> &written)
{
    m_shownPage = html;
    if (written)
        m_view->page()->runJavaScript(writeScript(html),
                                      [written](const QVariant &) { written(); });
    else
        m_view->page()->runJavaScript(writeScript(html));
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

// A dead renderer leaves no document to write into, so the view takes a blank one again, once,
// and shows its page in it again: a renderer that dies again at once, or while that page is
// written, stays dead until the next page asks for one.
void BrowserView::rendererEnded()
{
    if (m_state == State::RecoveryQueued)
        return;
    if (m_state == State::Restoring) {
        m_state = State::RendererLost;
        return;
    }
    if (m_state != State::Recovering) {
        m_state = State::RecoveryQueued;
        QMetaObject::invokeMethod(this, &BrowserView::recoverRenderer, Qt::QueuedConnection);
        return;
    }
    m_state = State::RendererLost;
    if (!std::exchange(m_held, std::nullopt))
        return;
    // Told from the event loop: a modal box must not run inside the engine's own callback.
    QTimer::singleShot(0, this, [] {
        guarded([] { throw AppError(QStringLiteral("页面无法显示：浏览器的渲染进程已退出")); });
    });
}

void BrowserView::recoverRenderer()
{
    if (m_state != State::RecoveryQueued)
        return;
    m_state = State::Recovering;
    m_view->setHtml(QString(), QUrl::fromLocalFile(m_appDir));
}

void BrowserView::endPressKeptFromPage()
{
    static const QString script = QStringLiteral(
        "(function(){var t=document.body||document.documentElement;if(t)t.dispatchEvent("
        "new MouseEvent('mouseup',{bubbles:true,cancelable:true,view:window,button:2}));})()");
    m_view->page()->runJavaScript(script);
}

void BrowserView::useFontFamily(const QString &family)
{
    QWebEngineSettings *settings = m_view->settings();
    useChineseFonts(settings);
    if (family.isEmpty())
        return;
    for (const auto font : {QWebEngineSettings::StandardFont, QWebEngineSettings::SansSerifFont,
                            QWebEngineSettings::FixedFont})
        settings->setFontFamily(font, family);
}

QWidget *BrowserView::viewWindow() const
{
    return m_view;
}
