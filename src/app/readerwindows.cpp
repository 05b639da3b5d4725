#include "app/readerwindows.h"

#include "app/form2.h"
#include "promo/form3.h"

ReaderWindows::ReaderWindows(const ProgramFolders &folders, const QString &vendorUrl,
                             const QString &startFile)
    : m_form1(folders, vendorUrl, startFile)
{
    // Asked once the window exists, so that a first page put in place while it was being made
    // (an error box's loop runs the strip's timer) still brings the dialogs.
    m_form1.whenFirstPageInPlace([this, folders, vendorUrl] {
        m_form2 = std::make_unique<Form2>(
            folders, [this] { m_form1.FormCreate(); }, [this] { m_form1.RefreshPage(); }, &m_form1);
        m_form3 = std::make_unique<Form3>(folders.data(), vendorUrl, &m_form1);
        m_form1.setDialogs(m_form2.get(), m_form3.get());
    });
}

// Defined where Form2 and Form3 are complete, as unique_ptr needs; members go in reverse order, so
// the dialogs go before the window.
ReaderWindows::~ReaderWindows() = default;
