#pragma once

#include <QString>

// What the program's command line asks for.
struct CommandLine
{
    enum class Action
    {
        Read,
        ShowHelp,
        ShowVersion,
        Refuse
    };

    Action action = Action::Read;
    // The book named, a full path against the working directory; empty without one.
    QString book;
    // The usage, the version, or for Refuse what is wrong, followed by the usage line.
    QString text;
    // How many of the arguments the toolkit may read: those before "--", so that a book named
    // like one of Qt's own options stays a book.
    int toolkitArgumentCount = 0;
};

// Qt's own options (-style, -platform, ...) are let through for the application object to take.
CommandLine parseCommandLine(int argc, const char *const *argv);
