#pragma once

#include "app/form1.h"

#include <memory>

class Form2;
class Form3;

// The reader window and its two dialogs, wired as the program runs them. The dialogs are made
// once the first page is on screen: the settings dialog takes time to build, the About dialog
// starts a renderer of its own and asks for its page then.
class ReaderWindows final
{
public:
    // vendorUrl is the vendor server's scheme and host; a startFile is opened at page 1 in
    // place of the last file.
    ReaderWindows(const ProgramFolders &folders, const QString &vendorUrl,
                  const QString &startFile);
    ~ReaderWindows();
    ReaderWindows(const ReaderWindows &) = delete;
    ReaderWindows &operator=(const ReaderWindows &) = delete;

    Form1 &reader() { return m_form1; }

private:
    Form1 m_form1;
    std::unique_ptr<Form2> m_form2;
    std::unique_ptr<Form3> m_form3;
};
