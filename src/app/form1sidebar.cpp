/*
 * Turns input on the sidebar's lists and its toggle into session calls and stored keys: a chosen
 * file opens at its start, a chosen folder is kept for the next start.
 */
#include "app/form1.h"
#include "app/sidebarsplitter.h"
#include "base/filesystem.h"
#include "session/readingsession.h"
#include "settings/configfile.h"
#include "settings/configkeys.h"
#include "widgets/directorylist.h"
#include "widgets/maskedfilelist.h"

#include <QToolButton>

void Form1::FileListBox1DblClick()
{
    const QString name = m_fileListBox1->selectedName();
    if (name.isEmpty())
        return;
    m_session->openAtStart(joinPath(m_fileListBox1->directory(), name));
}

void Form1::FileListBox1KeyPress(QChar key)
{
    if (key != QLatin1Char('\r'))
        return;
    FileListBox1DblClick();
    // Focus returns to the list after the book opens, so the next keys still move in it.
    m_fileListBox1->setFocus();
}

void Form1::DirectoryListBox1DblClick()
{
    ConfigFile config(configPath());
    writeKey(config, ConfigKeys::Path, m_directoryListBox1->selectedPath());
}

void Form1::ToolButton1Click()
{
    // The state before the click: true here hides the sidebar and stores "False".
    const bool shown = m_session->state().SidebarShown;
    {
        ConfigFile config(configPath());
        showSidebar(!shown);
        writeKey(config, ConfigKeys::FileList,
                 shown ? QStringLiteral("False") : QStringLiteral("True"));
    }
    m_session->setSidebarShown(!shown);
}

void Form1::N1Click()
{
    ToolButton1Click();
}
