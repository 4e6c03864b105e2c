/*
 * Implements just enough HTTP/1.1 for client tests, driven by Qt's event loop. serveRequests gives
 * each accepted socket a heap buffer, appends incoming bytes on readyRead, and lets takeRequest
 * cut complete requests off the front one by one, so several requests in one read all reach the
 * callback. TestServer's callback records each request, then, unless silent is set, asks handler
 * for a response and writes it. writeResponse closes the connection after every answer.
 */
#include "support/httptestserver.h"

#include <QTcpSocket>

namespace tavrex::test {

namespace {

QByteArray statusText(int status)
{
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 407: return "Proxy Authentication Required";
    case 500: return "Internal Server Error";
    // Any other status code is sent with a generic reason phrase.
    default: return "Status";
    }
}

} // namespace

bool takeRequest(QByteArray &buffer, HttpRequest &out)
{
    const int end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    HttpRequest r;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    r.method = first.value(0);
    r.target = first.value(1);
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon > 0)
            r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    const int length = r.headers.value("content-length", "0").toInt();
    // The buffer stays untouched until the whole body has arrived. With the blank line at offset
    // 40 and a Content-Length of 10, 54 bytes are needed, and those 54 are then removed for the
    // next call.
    if (buffer.size() < end + 4 + length)
        return false;
    r.body = buffer.mid(end + 4, length);
    buffer.remove(0, end + 4 + length);
    out = r;
    return true;
}

void writeResponse(QTcpSocket *socket, const HttpResponse &r)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + statusText(r.status) + "\r\n";
    bool typed = false;
    for (const auto &h : r.headers) {
        out += h.first + ": " + h.second + "\r\n";
        typed = typed || h.first.toLower() == "content-type";
    }
    if (!typed)
        out += "Content-Type: text/xml; charset=utf-8\r\n";
    const QByteArray body = r.truncateTo >= 0 ? r.body.left(r.truncateTo) : r.body;
    // The length always names the full body, so a truncated answer ends before the announced size.
    out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    socket->write(out);
    socket->disconnectFromHost();
}

void serveRequests(QTcpSocket *s, std::function<void(QTcpSocket *, const HttpRequest &)> onRequest)
{
    auto *buffer = new QByteArray;
    // The buffer lives as long as the socket, which deletes itself once it disconnects.
    QObject::connect(s, &QObject::destroyed, [buffer] { delete buffer; });
    QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    QObject::connect(s, &QTcpSocket::readyRead, s, [s, buffer, onRequest] {
        *buffer += s->readAll();
        HttpRequest r;
        while (takeRequest(*buffer, r))
            onRequest(s, r);
    });
}

TestServer::TestServer()
{
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *s = nextPendingConnection())
            serveRequests(s, [this](QTcpSocket *socket, const HttpRequest &r) {
                requests.append(r);
                if (silent)
                    return;
                // handler must be set before the first request arrives, because calling an empty
                // std::function throws.
                const HttpResponse response = handler(r);
                if (!response.noAnswer)
                    writeResponse(socket, response);
            });
    });
}

QString TestServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(serverPort());
}

QString TestServer::proxiedBase() const
{
    return QStringLiteral("http://ws.tavrex.test:%1").arg(serverPort());
}

QByteArray envelope(const QByteArray &bodyContent)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<soapenv:Body>"
        + bodyContent + "</soapenv:Body></soapenv:Envelope>";
}

} // namespace tavrex::test
