#pragma once

#include "app/heldkeys.h"
#include "base/programfolders.h"
#include "pages/rendersettings.h"

#include <QWidget>
#include <functional>

class BrowserView;
class DirectoryList;
class DriveSelector;
class MaskedFileList;
class PromoStrip;
class ReaderFeature;
class ReadingSession;
class SidebarSplitter;
class QDialog;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QFileDialog;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QToolButton;
class QVBoxLayout;
struct FilterMessage;

// The reader window: its layout, set-up, sidebar, the specified commands and the one filter
// chain. What is read belongs to the reading session; each feature beyond the window is an
// object of its own (see readerfeatures.h).
class Form1 final : public QWidget
{
    Q_OBJECT

public:
    // vendorUrl is the vendor server's scheme and host; a startFile is opened in place of
    // the last file.
    Form1(ProgramFolders folders, QString vendorUrl, QString startFile = {});
    ~Form1() override;

    // The dialogs are created after this window; they are handed in once they exist.
    void setDialogs(QDialog *form2, QDialog *form3);
    // Runs then once the first page is in place (at once when it is already): the time for
    // what would have held it up, the views with renderers of their own and the slow dialogs.
    void whenFirstPageInPlace(std::function<void()> then);

    // Set-up: runs at creation and again when the settings dialog is confirmed. Throws.
    void FormCreate();
    void FormShow();

    // Page display; each throws AppError on failure.
    void ShowPage(const QString &file, qint32 page);
    void WriteDocument(const QString &html);
    void RefreshPage();
    // 下一页, 上一页.
    void bNextClick();
    void bPreviousClick();

    // Sidebar: opens the file double-clicked (or Enter), keeps the directory double-clicked,
    // shows or hides the sidebar (侧 边 栏).
    void FileListBox1DblClick();
    void FileListBox1KeyPress(QChar key);
    void DirectoryListBox1DblClick();
    void ToolButton1Click();
    void N1Click();

    // 打开文件.
    void ToolButton2Click();
    // 系统设置.
    void ToolButton3Click();
    // 退出系统.
    void ToolButton5Click();
    // 关于Kavrin.
    void ToolButton6Click();
    // The context menu's 打开文件, 系统设置, 关于Kavrin and 退出系统.
    void N2Click();
    void N3Click();
    void N4Click();
    void N5Click();
    // The top bar's 上一页 and 下一页.
    void Button3Click();
    void Button4Click();
    // The strip's look at its page.
    void Timer1Timer();
    // The program-wide key and mouse rules, and every feature's after them.
    void ApplicationEvents1Message(const FilterMessage &message, bool &handled);

    ReadingSession &session() const { return *m_session; }
    const RenderSettings &renderSettings() const { return m_settings; }
    BrowserView *wb() const { return m_wb; }
    // The strip's view, made now when the first page has not brought it yet.
    BrowserView *ad();
    QMenu *popupMenu() const { return m_popupMenu1; }
    // Made when first asked for: building it would hold up the first page.
    QFileDialog *openDialog();

Q_SIGNALS:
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
    void followPalette();
    // The window's saved place and state, kept in Config.ini from one run to the next.
    void placeWindow();
    void saveWindow();
    QWidget *buildSidebar();
    QWidget *buildReadingArea();
    QWidget *buildTopBar();
    QToolButton *addToolButton(QWidget *toolBar, const char *name, int x, const QString &hint,
                               int picture);
    QWidget *buildBottomBar();
    void makeFeatures();
    void buildPopupMenu();
    void connectHandlers();
    // The session's page on screen: caption, page label and document.
    void displayPage(qint32 page);
    // The strip and its view, made once.
    PromoStrip *strip();
    void makeStripAfterFirstPage();
    bool takeCommandKey(const FilterMessage &message);
    void showSidebar(bool shown);
    void setStatusText(const QString &text);
    QString configPath() const;
    QString aboutTextPath() const;
    void turnPage(const QKeyEvent *key, void (Form1::*turn)());
    bool openStartFile();
    void reopenLastFile();

    const ProgramFolders m_folders;
    const QString m_vendorUrl;
    QString m_startFile;
    RenderSettings m_settings;
    bool m_shownOnce = false;
    HeldKeys m_heldKeys;
    ReadingSession *m_session = nullptr;
    QList<ReaderFeature *> m_features;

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
    // Where the features' notices stand, above the page.
    QVBoxLayout *m_notices = nullptr;
    QMenu *m_popupMenu1 = nullptr;
    QFileDialog *m_openDialog1 = nullptr;
    QTimer *m_timer1 = nullptr;
    PromoStrip *m_strip = nullptr;
    QDialog *m_form2 = nullptr;
    QDialog *m_form3 = nullptr;
};
