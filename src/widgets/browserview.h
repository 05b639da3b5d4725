#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class QWebEngineView;

// One embedded HTML engine: the only place that touches WebEngine types.
class BrowserView final : public QWidget
{
    Q_OBJECT

public:
    // The program writes its own pages; pages from the network may come from anyone on the way,
    // so their dialogs do nothing and their renderer is held to bounds.
    enum class Source
    {
        Program,
        Network
    };

    // appDir ends with "/": a blank document takes it as its base, so that file:// pictures
    // of a written page may load.
    explicit BrowserView(QString appDir, QWidget *parent = nullptr,
                         Source source = Source::Program);

    // Returns at once; "about:blank" gives an empty document based on the application directory.
    void Navigate(const QString &url);

    // Replaces the shown document by html as a whole, with its styles and scripts. Returns at
    // once; a page written while a navigation loads is held and written once it has finished.
    // A page that cannot be written since the renderer keeps dying is reported in the error box.
    void writePage(const QString &html);

    // Selects the units [from, to) of the text the page's pre block shows and scrolls them
    // into view, once the page written last is in place.
    void selectText(qint64 from, qint64 to);

    // Puts the line of the unit at offset of the pre block's text at the top of the view, or
    // scrolls to the end of the page, once the page written last is in place.
    void scrollToTextOffset(qint64 offset);
    void scrollToEnd();

    // The offset in the pre block's text of the first character whose line shows at the top
    // of the view; -1 when no written page is in place. Answered later.
    void readTopTextOffset(std::function<void(qint64 offset)> answer);

    // Starts the page's slow scroll, once the page written last is in place.
    void startAutoScroll();

    // Scrolls down (direction 1) or up (-1) by lines of the page's pre block, or by a screen
    // less one line when lines is 0; moved is false when the view already stood at that end.
    // Answered later.
    void scrollBy(int direction, double lines, std::function<void(bool moved)> answer);
    // Whether the view stands at the end of its page. Answered later.
    void readAtEnd(std::function<void(bool atEnd)> answer);
    // The page written last is in place and no other waits.
    bool showsWrittenPage() const;
    // Calls then from the event loop once the pages written so far, or the navigation under
    // way, are on screen: in the document, and the view painted after that.
    void afterWrittenPages(std::function<void()> then);

    // The body element's outer markup, or the empty text on any failure; answered later.
    void readBodyMarkup(std::function<void(const QString &markup)> answer);

    // Tells the page that its pressed mouse button is up, when the release was kept from it:
    // a page that drags while a button is held would go on dragging with none.
    void endPressKeptFromPage();

    // The family of the page's default fonts, its pre block's fixed font among them; the empty
    // text gives back the CJK faces the view starts with. Takes effect at the next page written.
    void useFontFamily(const QString &family);

    // The view's own window: input aimed at the engine goes to its descendants.
    QWidget *viewWindow() const;

Q_SIGNALS:
    // A navigation or a written page has finished loading.
    void loadFinished(bool ok);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class State
    {
        Ready,          // a document is in place to write into
        Loading,        // a navigation or a written page is loading
        RecoveryQueued, // the renderer died; a blank document is to be loaded again
        Recovering,     // that blank document is loading
        Restoring,      // the page shown before the renderer died is being written again
        RendererLost    // the renderer died again while recovering; the next page tries anew
    };

    // A page to write once a document is in place, and the scripts to run in it then.
    struct HeldPage
    {
        QString html;
        QStringList followUps;
    };

    void writeNow(const QString &html, const std::function<void()> &written = {});
    void runOnWrittenPage(const QString &script);
    void rendererEnded();
    void recoverRenderer();
    void finishLoad(bool ok);

    QString m_appDir;
    QWebEngineView *m_view;
    State m_state = State::Ready;
    std::optional<HeldPage> m_held;
    QString m_shownPage;
};
