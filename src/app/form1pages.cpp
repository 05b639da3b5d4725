#include "app/form1.h"
#include "session/readingsession.h"
#include "widgets/browserview.h"

// The page display: the session reads and records the page, the window shows it.

void Form1::ShowPage(const QString &file, qint32 page)
{
    m_session->showPage(file, page);
}

void Form1::WriteDocument(const QString &html)
{
    m_wb->writePage(html);
}

void Form1::RefreshPage()
{
    m_session->refresh();
}

void Form1::bNextClick()
{
    m_session->next();
}

void Form1::bPreviousClick()
{
    m_session->previous();
}
