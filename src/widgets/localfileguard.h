#pragma once

#include <QWebEngineUrlRequestInterceptor>

// The program's own pages show pictures from its folder, and nothing else of the disk: a script
// that a setting or a book smuggled in reads no local file, and no frame shows one.
class LocalFileGuard final : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;
};
