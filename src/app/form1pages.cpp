#include "app/bookreading.h"
#include "app/form1.h"
#include "base/nativepath.h"
#include "pages/pageengine.h"
#include "pages/pagetemplate.h"
#include "settings/bookreadings.h"
#include "settings/configfile.h"
#include "settings/recentbooks.h"
#include "widgets/browserview.h"
#include "widgets/windowcaption.h"

void Form1::ShowPage(const QString &file, qint32 page)
{
    {
        ConfigFile config(configPath());
        // The program's own About text is no book the reader chose.
        recordPosition(config, file, page, isExistingFile(file) && file != aboutTextPath());
    }
    // Tested again after the write, which may have made the very file asked for.
    if (!isExistingFile(file))
        return;
    const BookReading reading = readingOf(file);
    const TextPage text = loadPage(file, page, m_state.WordsPerPage, encodingOf(reading));
    m_state.PageCount = text.pageCount;
    m_state.CurrentFile = file;
    setWindowCaption(this, file);
    setStatusText(statusText(page, m_state.PageCount));
    // Converted once cut: the page numbers and counts stay those of the file.
    WriteDocument(composeDocument(m_settings, convertScript(text.text, conversionOf(reading))));
}

// The page becomes the current one only once it could be recorded: a turn that fails leaves
// the number where it was.
void Form1::showAt(const QString &file, qint32 page)
{
    ShowPage(file, page);
    m_state.CurrentPage = page;
}

void Form1::WriteDocument(const QString &html)
{
    m_wb->writePage(html);
}

void Form1::RefreshPage()
{
    ShowPage(m_state.CurrentFile, m_state.CurrentPage);
}

void Form1::bNextClick()
{
    if (m_state.CurrentPage < m_state.PageCount)
        showAt(m_state.CurrentFile, m_state.CurrentPage + 1);
}

void Form1::bPreviousClick()
{
    if (m_state.CurrentPage > 1)
        showAt(m_state.CurrentFile, m_state.CurrentPage - 1);
}
