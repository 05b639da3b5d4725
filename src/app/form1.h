#pragma once

#include "app/heldkeys.h"
#include "app/readerstate.h"
#include "pages/rendersettings.h"
#include "pages/textsearch.h"

#include <QWidget>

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
class QTimer;
class QToolButton;
struct FilterMessage;
struct RecentBook;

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

    // Recent books: the context menu's last entry lists them; choosing one opens it at its page.
    void fillRecentMenu();
    void openRecentBook(const RecentBook &book);

    const ReaderState &state() const { return m_state; }
    const RenderSettings &renderSettings() const { return m_settings; }
    BrowserView *wb() const { return m_wb; }
    // The strip's view, made now when the first page has not brought it yet.
    BrowserView *ad();
    QMenu *popupMenu() const { return m_popupMenu1; }
    QMenu *recentMenu() const { return m_recentMenu; }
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
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildLayout();
    QWidget *buildSidebar();
    QWidget *buildReadingArea();
    QWidget *buildTopBar();
    QToolButton *addToolButton(QWidget *toolBar, const char *name, int x, const QString &hint,
                               int picture);
    QWidget *buildBottomBar();
    void buildPopupMenu();
    void buildRecentMenu();
    void connectHandlers();
    void buildFindDialogs();
    // The strip and its view, made once.
    PromoStrip *strip();
    void makeStripAfterFirstPage();
    // Runs a command from the event loop, its errors in the error box.
    void runLater(void (Form1::*command)());
    bool takeCommandKey(const FilterMessage &message);
    void showSidebar(bool shown);
    void setStatusText(const QString &text);
    QString configPath() const;
    QString aboutTextPath() const;
    void turnPage(const QKeyEvent *key, void (Form1::*turn)());
    bool openStartFile();
    void openDroppedFile(const QString &file);
    void reopenLastFile(const ConfigFile &config);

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
    LastMatch m_lastMatch;
};
