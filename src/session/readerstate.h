#pragma once

#include <QString>

// The program-wide reading state, kept by the reading session for the whole run.
struct ReaderState
{
    QString CurrentFile;
    qint32 CurrentPage = 0;
    qint32 PageCount = 0;
    qint32 WordsPerPage = 0;
    bool SidebarShown = false;
    bool StartupDone = false;
};
