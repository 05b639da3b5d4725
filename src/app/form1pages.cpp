#include "app/bookreading.h"
#include "app/form1.h"
#include "base/nativepath.h"
#include "pages/pageengine.h"
#include "pages/pagetemplate.h"
#include "settings/bookreadings.h"
#include "settings/configfile.h"
#include "settings/deferredsync.h"
#include "settings/recentbooks.h"
#include "widgets/browserview.h"
#include "widgets/windowcaption.h"

void Form1::ShowPage(const QString &file, qint32 page)
{
    // The place in the book left is on disk before another book is recorded.
    if (file != m_state.CurrentFile)
        flushPendingSyncs();
    {
        ConfigFile config(configPath());
        // The program's own About text is no book the reader chose; a book opened at its start
        // keeps its recent page while its place is on offer.
        const bool offered = m_offer && m_offer->file == file && page == 1;
        recordPosition(config, file, page, isExistingFile(file) && file != aboutTextPath(),
                       offered ? std::optional<qint32>(m_offer->page) : std::nullopt);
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
    // Converted once cut: the page numbers and counts stay those of the file, and the place
    // and reading aloud go by what is shown.
    m_pageText = convertScript(text.text, conversionOf(reading));
    m_textLength = text.length;
    ++m_shownPages;
    if (m_place.file != file)
        m_place = {file, -1, -1};
    m_place.seen = -1;
    WriteDocument(composeDocument(m_settings, m_pageText));
}

// The page becomes the current one only once it could be recorded: a turn that fails leaves
// the number where it was.
void Form1::showAt(const QString &file, qint32 page)
{
    ShowPage(file, page);
    m_state.CurrentPage = page;
    showResumeOffer();
}

void Form1::WriteDocument(const QString &html)
{
    m_wb->writePage(html);
}

// Redrawn at the same line, whatever the new style makes of the page's height.
void Form1::RefreshPage()
{
    const qint64 place = topOffset();
    ShowPage(m_state.CurrentFile, m_state.CurrentPage);
    scrollToPlace(place);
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
