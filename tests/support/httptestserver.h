#pragma once
// A minimal HTTP/1.1 server on 127.0.0.1 for the tests of the web clients:
// every request goes to a handler and is kept.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

namespace tavrex::test {

struct HttpRequest {
    QByteArray method;
    QByteArray target; // as on the request line
    QHash<QByteArray, QByteArray> headers; // names lower-cased
    QByteArray body;
};

struct HttpResponse {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    // When not negative: the Content-Length announces the whole body but
    // only this many bytes are sent before the connection closes.
    qint64 truncateTo = -1;
    // Nothing is sent and the connection stays open.
    bool noAnswer = false;
};

// Reads one request from the socket's buffer; false while incomplete.
bool takeRequest(QByteArray &buffer, HttpRequest &out);
// Writes the response (text/xml unless a Content-Type is given) and closes.
void writeResponse(QTcpSocket *socket, const HttpResponse &r);
// Reads requests from an accepted connection and hands each whole one on.
void serveRequests(QTcpSocket *s, std::function<void(QTcpSocket *, const HttpRequest &)> onRequest);

class TestServer : public QTcpServer {
public:
    std::function<HttpResponse(const HttpRequest &)> handler;
    QList<HttpRequest> requests;
    bool silent = false; // accept and never answer

    TestServer();
    QString base() const;
    // A name only the test proxy knows (it sends every request to the
    // loopback server); loopback addresses never go through the process proxy.
    QString proxiedBase() const;
};

// A SOAP 1.1 envelope around the body's content.
QByteArray envelope(const QByteArray &bodyContent);

} // namespace tavrex::test
