#pragma once

#include <QKeySequence>
#include <QString>
#include <functional>

// A row of the one command table: the context menu's entry and its key. A row without run is a
// separator; its name, if any, is the separator's.
struct Command
{
    const char *name;
    QString caption;
    QKeySequence key;
    std::function<void()> run;
};
