/*
 * Answers a script's confirm and prompt with false, leaving the prompt's result string unwritten.
 */
#include "widgets/networkpage.h"

void NetworkPage::javaScriptAlert(const QUrl &, const QString &) {}

bool NetworkPage::javaScriptConfirm(const QUrl &, const QString &)
{
    return false;
}

bool NetworkPage::javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *)
{
    return false;
}
