/*
 * Checks how the addresses of the two vendor pages and the site caption are formed from a vendor
 * URL. One table holds the function to call, its input and the expected text, so a single test
 * body serves the three functions. A second test checks the URL built into the program.
 */
#include "promo/vendoraddresses.h"

#include <QTest>
#include <QUrl>
#include <functional>

using PageOf = std::function<QString(const QString &)>;
// Lets a function be the value of a data column, which needs a type known to Qt's meta-type
// system.
Q_DECLARE_METATYPE(PageOf)

class TestVendorAddresses final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pagesDeriveFromTheVendorUrl_data()
    {
        QTest::addColumn<PageOf>("page");
        QTest::addColumn<QString>("vendorUrl");
        QTest::addColumn<QString>("expected");

        // The names are converted to PageOf here because a row accepts only the exact type of its
        // column, not a plain function pointer.
        const PageOf strip = stripPageUrl;
        const PageOf about = aboutPageUrl;
        const PageOf caption = officialSiteCaption;
        const QString host = QStringLiteral("http://www.kavrin.example");
        const QString loopback = QStringLiteral("http://127.0.0.1:8123");

        QTest::newRow("strip page on the vendor host")
            << strip << host << host + QStringLiteral("/PushInfo/S/Line/?S=Folivex&V=1.1");
        QTest::newRow("about page on the vendor host")
            << about << host << host + QStringLiteral("/PushInfo/S/Box/?S=Folivex&V=1.1");
        QTest::newRow("caption names the vendor host")
            << caption << host << QStringLiteral("官方网站：http://www.kavrin.example");
        QTest::newRow("strip page keeps a port")
            << strip << loopback << loopback + QStringLiteral("/PushInfo/S/Line/?S=Folivex&V=1.1");
        QTest::newRow("about page keeps a port")
            << about << loopback << loopback + QStringLiteral("/PushInfo/S/Box/?S=Folivex&V=1.1");
        // Two slashes go in and one comes out, the one that begins the page's path.
        QTest::newRow("a trailing slash is not doubled")
            << about << host + QStringLiteral("//")
            << host + QStringLiteral("/PushInfo/S/Box/?S=Folivex&V=1.1");
        QTest::newRow("caption drops a trailing slash")
            << caption << host + QStringLiteral("/") << QStringLiteral("官方网站：") + host;
    }

    void pagesDeriveFromTheVendorUrl()
    {
        QFETCH(PageOf, page);
        QFETCH(QString, vendorUrl);
        QFETCH(QString, expected);
        QCOMPARE(page(vendorUrl), expected);
    }

    void theBuildSettingIsSchemeAndHostOnly()
    {
        // Strict parsing rejects a malformed setting, which the default mode would try to repair.
        const QUrl url(defaultVendorUrl(), QUrl::StrictMode);
        QVERIFY2(url.isValid(), qPrintable(url.errorString()));
        QVERIFY(url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
        QVERIFY(!url.host().isEmpty());
        // Even a single closing slash would count as a path and fail here.
        QVERIFY(url.path().isEmpty());
        QVERIFY(!url.hasQuery());
        const QUrl strip(stripPageUrl(defaultVendorUrl()));
        // Compared with the setting's own host, so the test holds for whichever host is
        // configured.
        QCOMPARE(strip.host(), url.host());
        QCOMPARE(strip.path(), QStringLiteral("/PushInfo/S/Line/"));
        QCOMPARE(strip.query(), QStringLiteral("S=Folivex&V=1.1"));
    }
};

QTEST_GUILESS_MAIN(TestVendorAddresses)
#include "tst_vendoraddresses.moc"
