#pragma once

// Makes SIGTERM, SIGINT and SIGHUP quit the event loop as the exit command does, so that the
// program closes its windows and keeps what it saves then; the boxes and dialogs open then end
// with it, and so does every box that would open afterwards. A second such signal ends the
// program at once, should the first one find it stuck.
void quitOnTerminationSignals();
