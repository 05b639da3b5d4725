/*
 * Makes script alerts do nothing and has confirm and prompt return false without asking.
 */
#include "widgets/vendorpage.h"

void VendorPage::javaScriptAlert(const QUrl &, const QString &) {}

bool VendorPage::javaScriptConfirm(const QUrl &, const QString &)
{
    return false;
}

bool VendorPage::javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *)
{
    return false;
}
