/*
 * Loads the stored settings into the session and m_settings, then on the first pass chooses what
 * to show. FormCreate copes with being run again: the settings are read afresh, while StartupDone
 * keeps a later pass from changing the folder or the book. The book comes from the start-up file,
 * else the last file kept in the config, else the about text.
 */
#include "app/form1.h"
#include "app/readerfeature.h"
#include "base/apperror.h"
#include "base/filesystem.h"
#include "base/nativepath.h"
#include "pages/backgroundimage.h"
#include "pages/pageengine.h"
#include "promo/promostrip.h"
#include "session/readingsession.h"
#include "settings/comfortsettings.h"
#include "settings/configfile.h"
#include "settings/configkeys.h"
#include "settings/wholenumber.h"
#include "widgets/browserview.h"
#include "widgets/directorylist.h"
#include "widgets/errorbox.h"

#include <QLabel>
#include <QPushButton>

QString Form1::configPath() const
{
    return configFilePath(m_folders.config());
}

QString Form1::aboutTextPath() const
{
    return m_folders.data() + QStringLiteral("About.txt");
}

void Form1::FormCreate()
{
    ConfigFile config(configPath());
    prepareConfigFile(config);

    // A stored count that raises AppError gives way to kFallbackWordsPerPage, and the rest of the
    // set-up still runs.
    try {
        m_session->setWordsPerPage(toWholeNumber(readKey(config, ConfigKeys::Words)));
    } catch (const AppError &) {
        m_session->setWordsPerPage(kFallbackWordsPerPage);
    }
    const ConfigFile::Snapshot snapshot = config.snapshot();
    const PageColors colors = pageColors(snapshot);
    m_settings.TextColor = colors.text;
    m_settings.BackgroundColor = colors.background;
    for (ReaderFeature *feature : std::as_const(m_features))
        feature->readSettings(snapshot);
    m_settings.BackgroundImageCss =
        backgroundImageCss(m_folders, readKey(config, ConfigKeys::BackgroundImage));
    m_settings.LineHeight = readKey(config, ConfigKeys::LineHeight);
    m_settings.FontSize = readKey(config, ConfigKeys::FontSize);
    m_settings.ScrollTime = readKey(config, ConfigKeys::ScrollTime);
    m_settings.PageWidth = readKey(config, ConfigKeys::Width);

    // Only the exact text "False" hides the sidebar; an empty or unknown value shows it.
    const bool sidebarShown = readKey(config, ConfigKeys::FileList) != QLatin1String("False");
    m_session->setSidebarShown(sidebarShown);
    showSidebar(sidebarShown);

    if (!m_session->state().StartupDone) {
        const QString path = readKey(config, ConfigKeys::Path);
        if (!path.isEmpty() && isExistingDirectory(path))
            m_directoryListBox1->setDirectory(path);
        // The named file goes first; the last file is reopened when none was named or the named
        // one cannot be read.
        if (m_startFile.isEmpty() || !openStartFile())
            reopenLastFile();
    }
    // Set after the opening, so an exception on the way leaves start-up undone.
    m_session->setStartupDone();
    m_label1->setText(QStringLiteral("KavrinTXT小说阅读器 V1.1"));
    m_label1->adjustSize();
}

// The file named at start-up opens as the open-file command opens one; one that cannot be
// read is reported, and the start goes on without it.
bool Form1::openStartFile()
{
    // The exchange empties m_startFile, so the name is tried once even when it fails.
    const QString file = std::exchange(m_startFile, QString());
    // Only the check is guarded; an error from resume goes up to the caller.
    if (!guarded([&] { requireReadableFile(file); }))
        return false;
    m_session->resume(file);
    return true;
}

void Form1::reopenLastFile()
{
    const ConfigFile config(configPath());
    const QString file = readKey(config, ConfigKeys::File);
    const QString aboutText = aboutTextPath();
    if (!file.isEmpty() && isExistingFile(file)) {
        // A page below the first, as only a hand-edited file holds, is the first.
        m_session->reopen(file, qMax(1, toWholeNumber(readKey(config, ConfigKeys::Page))));
    } else if (isExistingFile(aboutText)) {
        m_session->showAt(aboutText, 1);
    }
}

void Form1::FormShow()
{
    // A strip made before the window shows starts now; one made later starts as it is made.
    if (m_strip)
        m_strip->start();
    m_bNext->setFocus();
}
