#pragma once

#include <QString>

// The program-wide reading state, owned by the reader window for the whole run.
struct ReaderState
{
    QString CurrentFile;
    qint32 CurrentPage = 0;
    qint32 PageCount = 0;
    qint32 WordsPerPage = 0;
    bool SidebarShown = false;
    bool StartupDone = false;
};
