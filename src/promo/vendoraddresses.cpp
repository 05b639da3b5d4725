#include "promo/vendoraddresses.h"

namespace {

// A base given with trailing slashes would double them in every page path.
QString base(const QString &vendorUrl)
{
    QString url = vendorUrl;
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

} // namespace

QString defaultVendorUrl()
{
    return base(QStringLiteral(KAVRIN_VENDOR_URL));
}

QString stripPageUrl(const QString &vendorUrl)
{
    return base(vendorUrl) + QStringLiteral("/PushInfo/S/Line/?S=Folivex&V=1.1");
}

QString aboutPageUrl(const QString &vendorUrl)
{
    return base(vendorUrl) + QStringLiteral("/PushInfo/S/Box/?S=Folivex&V=1.1");
}

QString officialSiteCaption(const QString &vendorUrl)
{
    return QStringLiteral("官方网站：") + base(vendorUrl);
}
