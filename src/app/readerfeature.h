#pragma once

#include "app/command.h"
#include "settings/configfile.h"

#include <QList>
#include <QObject>
#include <functional>

class BrowserView;
class QBoxLayout;
class QLabel;
class QMenu;
class QWidget;
class ReadingSession;
struct FilterMessage;

// What the reader window hands each feature: the parts it may use, never another feature.
struct ReaderParts
{
    // The reader window: the parent of a feature's dialogs, the window its keys are pressed in.
    QWidget *window;
    ReadingSession *session;
    // The reading view.
    BrowserView *view;
    // The page status label.
    QLabel *pageLabel;
    // Where notices stand, above the page.
    QBoxLayout *notices;
    // The context menu: every feature's commands are in it once all are made.
    QMenu *menu;
    // The window's set-up again, then the page at the same line: Config.ini was changed.
    std::function<void()> rerunSetup;
};

// A feature beyond the reader window: it owns its state, dialogs and timers, declares its rows of
// the command table and takes its input from the one filter chain.
class ReaderFeature : public QObject
{
    Q_OBJECT

public:
    explicit ReaderFeature(const ReaderParts &parts);

    // Its rows of the command table, in the context menu's order.
    virtual QList<Command> commands() { return {}; }
    // Its own submenus of the context menu, after every feature's commands.
    virtual void addMenus(QMenu *) {}
    // A message of the application's filter; true when the feature took it.
    virtual bool takeInput(const FilterMessage &) { return false; }
    // The window's set-up read Config.ini.
    virtual void readSettings(const ConfigFile::Snapshot &) {}

protected:
    const ReaderParts m_parts;
};
