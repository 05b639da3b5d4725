/*
 * Handles the sidebar's file and folder lists and the commands that show or hide it. The chosen
 * folder and the visibility go to the configuration file, where FormCreate reads them at the next
 * start.
 */
#include "app/form1.h"
#include "app/sidebarsplitter.h"
#include "base/filesystem.h"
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
    openAtStart(joinPath(m_fileListBox1->directory(), name));
}

void Form1::FileListBox1KeyPress(QChar key)
{
    if (key != QLatin1Char('\r'))
        return;
    FileListBox1DblClick();
    m_fileListBox1->setFocus();
}

void Form1::DirectoryListBox1DblClick()
{
    ConfigFile config(configPath());
    writeKey(config, ConfigKeys::Path, m_directoryListBox1->selectedPath());
}

void Form1::ToolButton1Click()
{
    {
        ConfigFile config(configPath());
        showSidebar(!m_state.SidebarShown);
        // m_state still holds the old visibility here, so the test looks inverted: a sidebar that
        // was shown is stored as "False".
        writeKey(config, ConfigKeys::FileList,
                 m_state.SidebarShown ? QStringLiteral("False") : QStringLiteral("True"));
    }
    m_state.SidebarShown = !m_state.SidebarShown;
}

void Form1::N1Click()
{
    ToolButton1Click();
}
