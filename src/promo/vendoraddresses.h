#pragma once

#include <QString>

// The vendor's pages all derive from one base: scheme and host, no trailing slash.

// The build setting KAVRIN_VENDOR_URL.
QString defaultVendorUrl();

QString stripPageUrl(const QString &vendorUrl);
QString aboutPageUrl(const QString &vendorUrl);

// The status label's text until the first page is shown.
QString officialSiteCaption(const QString &vendorUrl);
