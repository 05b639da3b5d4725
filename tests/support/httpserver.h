#pragma once

// A small HTTP server on the loopback interface: it serves set bodies at set paths (any other
// path gets 404), counts the requests to each path and can be stopped, after which its
// address finds nobody listening.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <memory>

class HttpServer final
{
public:
    HttpServer()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                accept(socket);
        });
        if (m_server.listen(QHostAddress::LocalHost, 0))
            m_port = m_server.serverPort();
    }
    ~HttpServer() { stop(); }
    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    bool isListening() const { return m_server.isListening(); }

    // Scheme, host and port, no trailing slash: the form of a vendor URL.
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    // path has no query; a request is served by its path whatever its query.
    void setPage(const QString &path, const QByteArray &body,
                 const QByteArray &contentType = "text/html; charset=utf-8", int status = 200)
    {
        m_pages.insert(path, Page{body, contentType, status});
    }

    int requestCount(const QString &path) const { return m_counts.value(path); }

    // The targets (path and query) of all requests so far, in order of arrival.
    const QStringList &requests() const { return m_requests; }

    // The header blocks of all requests so far (request line and header lines), in order.
    const QList<QByteArray> &requestHeaders() const { return m_headers; }

    // Stops listening and drops every open connection.
    void stop()
    {
        m_server.close();
        const auto sockets = m_server.findChildren<QTcpSocket *>();
        for (QTcpSocket *socket : sockets)
            socket->abort();
    }

private:
    struct Page
    {
        QByteArray body;
        QByteArray contentType;
        int status = 200;
    };

    void accept(QTcpSocket *socket)
    {
        auto received = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
            received->append(socket->readAll());
            const qsizetype headerEnd = received->indexOf("\r\n\r\n");
            if (headerEnd < 0 || socket->property("answered").toBool())
                return;
            socket->setProperty("answered", true);
            answer(socket, received->left(headerEnd));
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    void answer(QTcpSocket *socket, const QByteArray &header)
    {
        // "GET /path?query HTTP/1.1"
        const QList<QByteArray> requestLine = header.left(header.indexOf("\r\n")).split(' ');
        const QString target =
            requestLine.size() > 1 ? QString::fromLatin1(requestLine[1]) : QString();
        const QString path = QUrl(target).path();
        m_requests << target;
        m_headers << header;
        ++m_counts[path];

        const auto found = m_pages.constFind(path);
        const Page page = found != m_pages.constEnd() ? *found : Page{"", "text/plain", 404};
        QByteArray response = "HTTP/1.1 " + QByteArray::number(page.status) + ' ' +
                              reasonOf(page.status) + "\r\nContent-Type: " + page.contentType +
                              "\r\nContent-Length: " + QByteArray::number(page.body.size()) +
                              "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" +
                              page.body;
        socket->write(response);
        socket->disconnectFromHost();
    }

    static QByteArray reasonOf(int status)
    {
        switch (status) {
        case 200:
            return "OK";
        case 404:
            return "Not Found";
        default:
            return "Status";
        }
    }

    quint16 m_port = 0;
    QHash<QString, Page> m_pages;
    QHash<QString, int> m_counts;
    QStringList m_requests;
    QList<QByteArray> m_headers;
    // Last, so its connections close before what they use is gone.
    QTcpServer m_server;
};
