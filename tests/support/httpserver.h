#pragma once

// A small HTTP server on the loopback interface: it serves set bodies at set paths (any other
// path gets 404), counts the requests to each path and can be stopped, after which its
// address finds nobody listening. A streamed page plays a hostile server: a body without end,
// a huge one, or one that drips; every stream ends by itself after a while.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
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

    // head, then chunk over and over: until the body holds total bytes (without end when total
    // is negative), as fast as the client takes them or one chunk every intervalMs.
    void setStreamedPage(const QString &path, const QByteArray &head, const QByteArray &chunk,
                         qint64 total, int intervalMs = 0)
    {
        m_streams.insert(path, Stream{head, chunk, total, intervalMs});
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

    struct Stream
    {
        QByteArray head;
        QByteArray chunk;
        qint64 total = -1;
        int intervalMs = 0;
    };

    // Long enough for any guard under test to act; short enough that no stream outlives a test.
    static constexpr int StreamLifetimeMs = 60000;
    static constexpr qint64 StreamBuffer = 1 << 20;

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
        if (const auto stream = m_streams.constFind(path); stream != m_streams.constEnd()) {
            startStream(socket, *stream);
            return;
        }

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

    static void startStream(QTcpSocket *socket, const Stream &stream)
    {
        QByteArray header = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n";
        if (stream.total >= 0)
            header += "Content-Length: " + QByteArray::number(stream.total) + "\r\n";
        socket->write(header + "Cache-Control: no-store\r\nConnection: close\r\n\r\n" +
                      stream.head);
        auto left =
            std::make_shared<qint64>(stream.total < 0 ? -1 : stream.total - stream.head.size());
        const QDeadlineTimer end(StreamLifetimeMs);
        // One chunk, or as many as fill the send buffer; false once the body is done.
        auto send = [socket, stream, left, end](bool fill) {
            do {
                if (socket->state() != QAbstractSocket::ConnectedState)
                    return false;
                if (*left == 0 || end.hasExpired()) {
                    socket->disconnectFromHost();
                    return false;
                }
                const QByteArray piece =
                    *left < 0 ? stream.chunk : stream.chunk.left(qMin(*left, stream.chunk.size()));
                socket->write(piece);
                if (*left > 0)
                    *left -= piece.size();
            } while (fill && socket->bytesToWrite() < StreamBuffer);
            return true;
        };
        if (stream.intervalMs > 0) {
            auto *drip = new QTimer(socket);
            QObject::connect(drip, &QTimer::timeout, socket, [drip, send] {
                if (!send(false))
                    drip->stop();
            });
            drip->start(stream.intervalMs);
            return;
        }
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket, send] {
            if (socket->bytesToWrite() < StreamBuffer)
                send(true);
        });
        send(true);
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
    QHash<QString, Stream> m_streams;
    QHash<QString, int> m_counts;
    QStringList m_requests;
    QList<QByteArray> m_headers;
    // Last, so its connections close before what they use is gone.
    QTcpServer m_server;
};
