#pragma once
// The decision-support service over HTTP (Qt HTTP Server):
//
//   GET  /cds-services         the services
//   POST /cds-services/{id}    a hook request, answered with cards
//
// A token, when set, is required as "Authorization: Bearer <token>" on every
// request but a CORS preflight (compared in constant time). A body over the
// size limit is refused with 413 before the request is read to its end (the
// connection is closed after the answer). CORS headers go out only for the
// origins of the options. Every request gives one log line: method, path,
// status and milliseconds, never a body.
//
// A request announcing "Expect: 100-continue" gets "100 Continue" once its
// head is in (or the 413 at once when its Content-Length is over the limit).
// A connection that shows no traffic for the idle time is closed; beyond the
// connection limit a new connection is answered 503 and closed.
#include "cds/cdsservice.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHostAddress>
#include <QStringList>

#include <functional>

namespace tavrex {

struct CdsServerOptions {
    QByteArray token;        // empty: no authorisation
    QStringList corsOrigins; // "*" for any
    std::function<void(const QString &)> log; // one line per request
    int idleTimeoutMs = 30000; // a connection without traffic for this long is closed
    int maxConnections = 64;   // open connections at most
};

// The CORS origins of the settings: [cds] CorsOrigins (separated by blanks,
// "," or ";"), none by default.
QStringList cdsCorsOriginsFromSettings();
// The connection limits of the settings: [cds] IdleTimeoutSeconds (30) and
// MaxConnections (64); values out of range keep the defaults.
void cdsConnectionLimitsFromSettings(CdsServerOptions &options);

// Equal texts, compared in a time that does not depend on where they differ.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

class CdsHttpServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    CdsHttpServer(CdsService *service, const CdsServerOptions &options, QObject *parent = nullptr);
    ~CdsHttpServer() override;

    // Listens on address:port (0: a free port); the port, or 0 with the error.
    quint16 listenOn(const QHostAddress &address, quint16 port, QString *error);

    struct Response {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
    };
    // The answer to one request (public for the request log's sake).
    Response respond(const QHttpServerRequest &request);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    CdsService *m_service;
    CdsServerOptions m_options;
};

} // namespace tavrex
