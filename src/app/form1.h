#pragma once

#include "app/heldkeys.h"
#include "app/readerstate.h"
#include "pages/chaptertable.h"
#include "pages/rendersettings.h"
#include "pages/scriptconversion.h"
#include "pages/textsearch.h"

#include <QPalette>
#include <QWidget>
#include <optional>

class BrowserView;
class ChapterDialog;
class ConfigFile;
class FindDialog;
class GotoDialog;
class DirectoryList;
class DriveSelector;
class MaskedFileList;
class PromoStrip;
class SidebarSplitter;
class QDialog;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QKeyEvent;
class QFileDialog;
class QLabel;
class QMenu;
class QPushButton;
class QTextToSpeech;
class QTimer;
class QToolButton;
struct BookReading;
class SearchRunner;
struct FilterMessage;
struct RecentBook;
struct SearchRequest;

// The reader window: layout, set-up, sidebar, commands and its message filter.
class Form1 final : public QWidget
{
    Q_OBJECT

public:
    // appDir ends with "/"; vendorUrl is the vendor server's scheme and host; a startFile is
    // opened at page 1 in place of the last file.
    Form1(QString appDir, QString vendorUrl, QString startFile = {});
    ~Form1() override;

    // The dialogs are created after this window; they are handed in once they exist.
    void setDialogs(QDialog *form2, QDialog *form3);

    // Set-up: runs at creation and again when the settings dialog is confirmed. Throws.
    void FormCreate();
    void FormShow();

    // Page display; each throws AppError on failure.
    void ShowPage(const QString &file, qint32 page);
    // Makes page the current one and shows it.
    void showAt(const QString &file, qint32 page);
    void WriteDocument(const QString &html);
    void RefreshPage();
    void bNextClick();
    void bPreviousClick();

    // Sidebar.
    void FileListBox1DblClick();
    void FileListBox1KeyPress(QChar key);
    void DirectoryListBox1DblClick();
    void ToolButton1Click();
    void N1Click();

    // Commands.
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton5Click();
    void ToolButton6Click();
    void N2Click();
    void N3Click();
    void N4Click();
    void N5Click();
    void Button3Click();
    void Button4Click();
    void Timer1Timer();
    void ApplicationEvents1Message(const FilterMessage &message, bool &handled);

    // Finding a place: a page by number, a chapter, a piece of text. Each throws AppError.
    void gotoPage();
    void showChapters();
    void openFind();
    void findNextMatch();
    void findPreviousMatch();
    void findMatch(SearchDirection direction);

    // Chapters by their headings, from the line at the top of the view.
    void nextChapter();
    void previousChapter();
    // Goes back to the place a book opened at its start was left at, while it is on offer.
    void returnToPlace();

    // Recent books: the context menu's last entry lists them; choosing one opens it at its page.
    void fillRecentMenu();
    void openRecentBook(const RecentBook &book);

    // How the current book is read, as chosen in the context menu; a choice is kept and the
    // page shown again in that reading.
    BookReading currentReading() const;
    void chooseReading(QString BookReading::*field, const QString &name);
    // Reading comfort: the font size a pixel up or down, redrawn at the same line.
    void zoomIn();
    void zoomOut();
    // Night reading: the night colours on the page and a dark window, or back again.
    void toggleNight();
    // Reading aloud from the line at the top of the view, on across pages; again, it stops.
    void readAloud();
    bool readsAloud() const { return m_readingAloud; }

    const ReaderState &state() const { return m_state; }
    const RenderSettings &renderSettings() const { return m_settings; }
    BrowserView *wb() const { return m_wb; }
    // The strip's view, made now when the first page has not brought it yet.
    BrowserView *ad();
    QMenu *popupMenu() const { return m_popupMenu1; }
    QMenu *recentMenu() const { return m_recentMenu; }
    QMenu *encodingMenu() const { return m_encodingMenu; }
    QMenu *conversionMenu() const { return m_conversionMenu; }
    // Made when first asked for: building it would hold up the first page.
    QFileDialog *openDialog();
    GotoDialog *gotoDialog() const { return m_gotoDialog; }
    ChapterDialog *chapterDialog() const { return m_chapterDialog; }
    FindDialog *findDialog() const { return m_findDialog; }

Q_SIGNALS:
    // The first page is on screen, or the strip was wanted before it: the time for what would
    // have held it up, the views with renderers of their own and the dialogs slow to build.
    void firstPageInPlace();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildLayout();
    // The window's saved place and state, kept in Config.ini from one run to the next.
    void placeWindow();
    void saveWindow();
    QWidget *buildSidebar();
    QWidget *buildReadingArea();
    QWidget *buildTopBar();
    QToolButton *addToolButton(QWidget *toolBar, const char *name, int x, const QString &hint,
                               int picture);
    QWidget *buildBottomBar();
    void buildPopupMenu();
    void buildRecentMenu();
    void buildReadingMenus();
    BookReading readingOf(const QString &file) const;
    void connectHandlers();
    void buildFindDialogs();
    void showMatch(const SearchRequest &request, const SearchHit &hit);
    // The strip and its view, made once.
    PromoStrip *strip();
    void makeStripAfterFirstPage();
    // Runs a command from the event loop, its errors in the error box.
    void runLater(void (Form1::*command)());
    bool takeCommandKey(const FilterMessage &message);
    bool takeFullScreenKey(const FilterMessage &message);
    void showSidebar(bool shown);
    void setStatusText(const QString &text);
    QString configPath() const;
    QString aboutTextPath() const;
    void turnPage(const QKeyEvent *key, void (Form1::*turn)());
    bool openStartFile();
    // Opens a book where it was left when its place is known, else at page 1.
    void resumeBook(const QString &file);
    struct KnownPlace
    {
        qint32 page;
        std::optional<qint64> offset; // inside that page
    };
    std::optional<KnownPlace> knownPlace(const QString &file) const;
    // Shows the page with the line at offset, when it lies on that page, at the top.
    void showAtPlace(const QString &file, qint32 page, std::optional<qint64> offset);
    // Opens a book at page 1, offering the place it was left at, if any.
    void openAtStart(const QString &file);
    // The page of the chapter whose heading stands at offset, the heading the view's first line.
    void showChapter(qint64 offset);
    // The chapters of the book shown, read as its stored reading says, as the page index keeps
    // them while the file is unchanged.
    ChapterTable chaptersOf(const BookReading &reading) const;

    // The place: the offset in the book of the line at the top of the view, watched while
    // reading and kept per book.
    void buildPlaceWatch();
    void watchPlace();
    // The place in the book of the pre block's offset shownOffset on the page shown.
    qint64 placeOfShown(qint64 shownOffset) const;
    // Asks the view once more where its top stands, waiting a moment for the answer.
    void lookAtPlaceBeforeLeaving();
    void keepPlace(qint64 offset);
    bool placeAddsToPage(qint64 place) const;
    void scrollToPlace(qint64 offset);
    qint64 topOffset() const;
    QString pageToolTip();
    // How much of the book lies above the top of the view, by characters, in percent.
    double readPercent() const;
    void showResumeOffer();
    // Space, PageDown, PageUp and the wheel over the page read on across its ends.
    bool takeReadingInput(const FilterMessage &message);
    void readOn(int direction, double lines);
    void openDroppedFile(const QString &file);
    // Ctrl with the wheel over the page, or with the other plus keys, steps the font size.
    bool takeZoomInput(const FilterMessage &message);
    void zoomBy(int steps);
    void showNight(bool night);
    void reopenLastFile(const ConfigFile &config);
    // Reading aloud goes on from the line at the view's top (shownOffset in the shown text).
    void readOnFromTop(qint64 shownOffset);
    void readOnAfterTurn();
    void sayNextSentence();
    void sayNextSentenceGuarded();
    void stopReadingAloud();
    // Esc and a click in the page stop reading aloud.
    bool takeReadAloudInput(const FilterMessage &message);

    const QString m_appDir;
    const QString m_vendorUrl;
    QString m_startFile;
    ReaderState m_state;
    RenderSettings m_settings;
    bool m_shownOnce = false;
    HeldKeys m_heldKeys;

    QWidget *m_panel4 = nullptr;
    SidebarSplitter *m_splitter1 = nullptr;
    DriveSelector *m_driveComboBox1 = nullptr;
    DirectoryList *m_directoryListBox1 = nullptr;
    MaskedFileList *m_fileListBox1 = nullptr;
    QToolButton *m_toolButton1 = nullptr;
    QToolButton *m_toolButton2 = nullptr;
    QToolButton *m_toolButton3 = nullptr;
    QToolButton *m_toolButton6 = nullptr;
    QToolButton *m_toolButton5 = nullptr;
    QPushButton *m_button3 = nullptr;
    QPushButton *m_button4 = nullptr;
    QPushButton *m_bPrevious = nullptr;
    QPushButton *m_bNext = nullptr;
    QLabel *m_lPage = nullptr;
    QLabel *m_label1 = nullptr;
    QWidget *m_pad = nullptr;
    BrowserView *m_ad = nullptr;
    BrowserView *m_wb = nullptr;
    QMenu *m_popupMenu1 = nullptr;
    QMenu *m_recentMenu = nullptr;
    QMenu *m_encodingMenu = nullptr;
    QMenu *m_conversionMenu = nullptr;
    QFileDialog *m_openDialog1 = nullptr;
    QTimer *m_timer1 = nullptr;
    PromoStrip *m_strip = nullptr;
    QDialog *m_form2 = nullptr;
    QDialog *m_form3 = nullptr;

    struct LastMatch
    {
        bool found = false;
        QString file;
        QString query;
        qint32 page = 0;
        qint64 start = 0;
        qint64 length = 0;
    };
    GotoDialog *m_gotoDialog = nullptr;
    ChapterDialog *m_chapterDialog = nullptr;
    FindDialog *m_findDialog = nullptr;
    SearchRunner *m_searchRunner = nullptr;
    LastMatch m_lastMatch;

    // What the view shows: the page's text and the book's length, counted up at each page.
    QString m_pageText;
    qint64 m_textLength = 0;
    quint64 m_shownPages = 0;
    struct Place
    {
        QString file;
        qint64 seen = -1;  // at the top of the view at the last look
        qint64 saved = -1; // as stored
    };
    Place m_place;
    QTimer *m_placeTimer = nullptr;
    bool m_leaving = false;
    bool m_autoScroll = false;
    // Wheel turns toward the next font size step, in eighths of a degree.
    int m_zoomWheel = 0;
    bool m_night = false;
    // The program's palette before night reading took it over.
    QPalette m_dayPalette;
    QTextToSpeech *m_speech = nullptr;
    bool m_readingAloud = false;
    // Where in m_pageText the next sentence is looked for, the page shown that it counts in, and
    // whether one is being said.
    qsizetype m_readFrom = 0;
    quint64 m_readShown = 0;
    bool m_saying = false;
    // A book opened at its start whose later place is offered until the reader moves on.
    struct ResumeOffer
    {
        QString file;
        qint32 page = 0;
        std::optional<qint64> offset;
    };
    std::optional<ResumeOffer> m_offer;
    QWidget *m_resumeNotice = nullptr;
    QLabel *m_resumeText = nullptr;
};
