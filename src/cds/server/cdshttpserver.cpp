/*
 * Serves the CDS Hooks discovery and the two hook services over HTTP on QAbstractHttpServer, with
 * guards placed ahead of its parser. GuardedTcpServer turns away connections above maxConnections
 * with a 503 and attaches a ConnectionGuard to each accepted socket. The guard sees every batch of
 * bytes before the parser: it refuses oversized requests with 413 and drains them, answers Expect:
 * 100-continue, and closes idle connections. handleRequest gets routing, CORS and bearer checks
 * from respond(), writes the answer, and then tells the guard so its count starts over for the
 * next request. The open-connection count is an int shared by a server and its guards.
 */
#include "cds/server/cdshttpserver.h"

#include "core/registrystore.h"
#include "core/settings.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace tavrex {

namespace {

// What a request may bring besides its body: the request line and headers.
constexpr qint64 headerAllowance = 64 * 1024;
// A refused body is read and dropped (so that the client sees the answer
// rather than a reset) up to this much, and until it pauses for a second.
constexpr qint64 drainLimit = 64 * 1024 * 1024;
constexpr int drainPauseMs = 1000;

const QByteArray jsonType = QByteArrayLiteral("application/json; charset=utf-8");

// Every error answer is a compact {"error": message} object.
QByteArray errorBody(const QString &message)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("error"), message}}).toJson(QJsonDocument::Compact);
}

// The path is cut to 200 characters and control characters become '?', so each entry stays on one
// line. The time is UTC in ISO form, and the duration is in milliseconds with one decimal.
QString logLine(const QByteArray &method, const QString &path, int status, double ms)
{
    QString p = path.left(200);
    for (QChar &c : p)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u'?';
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + QLatin1Char(' ') + QString::fromLatin1(method)
        + QLatin1Char(' ') + p + QLatin1Char(' ') + QString::number(status) + QLatin1Char(' ')
        + QString::number(ms, 'f', 1) + QStringLiteral(" ms");
}

QByteArray methodName(QHttpServerRequest::Method m)
{
    switch (m) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    case QHttpServerRequest::Method::Connect: return "CONNECT";
    case QHttpServerRequest::Method::Trace: return "TRACE";
    // Methods not listed here are logged as OTHER.
    default: return "OTHER";
    }
}

// Watches the bytes of one connection ahead of the HTTP parser: more than a
// request may hold since the last answer, or a head announcing a body over
// the limit, is answered with 413 at once and the rest is dropped instead of
// buffered; a head with "Expect: 100-continue" is answered "100 Continue";
// a connection without traffic either way for the idle time is closed.
class ConnectionGuard : public QObject {
public:
    // The object name by which of() finds the guard among the socket's direct children.
    static constexpr const char *name = "cdsConnectionGuard";

    // The guard is a child of the socket, so it is destroyed with it. The count is raised here and
    // lowered once by release().
    ConnectionGuard(QTcpSocket *socket, const CdsServerOptions &options, std::shared_ptr<int> open)
        : QObject(socket), m_socket(socket), m_log(options.log), m_open(std::move(open))
    {
        setObjectName(QLatin1String(name));
        ++*m_open;
        m_pause.setSingleShot(true);
        m_pause.setInterval(drainPauseMs);
        // After a refusal, one second without new bytes closes the connection; each drained batch
        // restarts this timer.
        connect(&m_pause, &QTimer::timeout, this, [this] { m_socket->disconnectFromHost(); });
        m_idle.setSingleShot(true);
        m_idle.setInterval(options.idleTimeoutMs);
        // A client that stopped reading its answer is gone as well.
        connect(&m_idle, &QTimer::timeout, this,
                [this] { m_socket->bytesToWrite() > 0 ? m_socket->abort() : m_socket->disconnectFromHost(); });
        // The idle timer is restarted by every read, by every write progress and by each answer.
        m_idle.start();
        // Connected before the server's own reader, so it sees the bytes first.
        connect(socket, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this] { m_idle.start(); });
        connect(socket, &QTcpSocket::disconnected, this, [this] { release(); });
    }
    ~ConnectionGuard() override { release(); }

    // Returns null for a socket that has no guard.
    static ConnectionGuard *of(QTcpSocket *socket)
    {
        return static_cast<ConnectionGuard *>(socket->findChild<QObject *>(QLatin1String(name), Qt::FindDirectChildrenOnly));
    }

    // Resets the byte count so the next bytes are taken as the start of a new request, with its
    // own head, path and timer.
    void answered()
    {
        m_pending = 0;
        m_idle.start();
    }

private:
    void onReadyRead()
    {
        m_idle.start();
        const qint64 n = m_socket->bytesAvailable();
        if (m_draining) {
            drop();
            return;
        }
        // At the start of a request the first line is peeked, not read, so the bytes stay for the
        // parser while the method and path are kept for the log of a refusal. The query string is
        // cut off the path.
        if (m_pending == 0) {
            m_timer.start();
            const QList<QByteArray> line = m_socket->peek(512).split('\n').value(0).trimmed().split(' ');
            m_method = line.value(0).left(16);
            m_path = QString::fromLatin1(line.value(1)).section(QLatin1Char('?'), 0, 0);
            m_head.clear();
            m_headRead = false;
        }
        m_pending += n;
        if (!m_headRead && readHead(n))
            return;
        // Counts every byte since the last answer, head and body alike, so a chunked or undeclared
        // body is still stopped at the body limit plus the head allowance.
        if (m_pending > cdsMaxBodyBytes + headerAllowance)
            refuse();
    }

    // Takes the new bytes of the request head (the parser has taken the
    // earlier ones); true when the request was refused.
    bool readHead(qint64 n)
    {
        // The head may arrive over several reads, so the search for the blank line repeats on the
        // growing head.
        m_head += m_socket->peek(n);
        const qsizetype end = m_head.indexOf("\r\n\r\n");
        if (end < 0) {
            // A head past the allowance without its end is no longer watched; only the pending
            // count still applies.
            m_headRead = m_head.size() > headerAllowance; // the parser refuses such a head
            return false;
        }
        m_headRead = true;
        qint64 length = 0;
        bool expectContinue = false, chunked = false;
        for (const QByteArray &line : m_head.left(end).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray field = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            // A non-numeric Content-Length reads as 0, and a repeated header keeps its last value.
            if (field == "content-length")
                length = value.toLongLong();
            else if (field == "expect")
                expectContinue = value.compare("100-continue", Qt::CaseInsensitive) == 0;
            else if (field == "transfer-encoding")
                chunked = value.toLower().contains("chunked");
        }
        // When body bytes came along with the head, the client is already sending and gets no 100
        // Continue.
        const bool bodyStarted = m_head.size() > end + 4;
        m_head.clear();
        // A declared length over the limit is refused before any body byte is taken.
        if (length > cdsMaxBodyBytes) {
            refuse();
            return true;
        }
        if (expectContinue && !bodyStarted && (length > 0 || chunked))
            m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        return false;
    }

    void refuse()
    {
        // Once draining, every later read only drops bytes; the connection never returns to normal
        // handling.
        m_draining = true;
        const QByteArray body = errorBody(QStringLiteral("the body is larger than %1 bytes").arg(cdsMaxBodyBytes));
        // Connection: close, because this connection carries no further request.
        m_socket->write("HTTP/1.1 413 Payload Too Large\r\nContent-Type: " + jsonType + "\r\nContent-Length: "
                        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        if (m_log)
            m_log(logLine(m_method, m_path, 413, m_timer.nsecsElapsed() / 1e6));
        drop();
    }

    // Past drainLimit dropped bytes the socket is aborted; otherwise the pause timer waits for the
    // client to go quiet.
    void drop()
    {
        // The parser's partial request goes with what is dropped.
        if (m_socket->isTransactionStarted())
            m_socket->commitTransaction();
        m_dropped += m_socket->skip(m_socket->bytesAvailable());
        if (m_dropped > drainLimit)
            m_socket->abort();
        else
            m_pause.start();
    }

    // Lowers the shared count at most once, whichever of disconnected() and the destructor comes
    // first.
    void release()
    {
        if (m_open && !m_released)
            --*m_open;
        m_released = true;
    }

    QTcpSocket *m_socket;
    std::function<void(const QString &)> m_log;
    std::shared_ptr<int> m_open; // the server's count of open connections
    bool m_released = false;
    QTimer m_pause;
    QTimer m_idle;
    QElapsedTimer m_timer;
    QByteArray m_method;
    QString m_path;
    QByteArray m_head; // the request head so far
    bool m_headRead = false;
    qint64 m_pending = 0;
    qint64 m_dropped = 0;
    bool m_draining = false;
};

class GuardedTcpServer : public QTcpServer {
public:
    GuardedTcpServer(const CdsServerOptions &options, QObject *parent) : QTcpServer(parent), m_options(options) {}

    QTcpSocket *nextPendingConnection() override
    {
        QTcpSocket *socket = QTcpServer::nextPendingConnection();
        if (socket) {
            // LowDelayOption turns off Nagle's algorithm so that small answers are sent at once.
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            new ConnectionGuard(socket, m_options, m_open);
        }
        return socket;
    }

protected:
    // The count of guarded connections is checked before the base class queues the new socket.
    void incomingConnection(qintptr handle) override
    {
        if (*m_open < m_options.maxConnections) {
            QTcpServer::incomingConnection(handle);
            return;
        }
        // Over the limit: told so and closed, without reaching the server.
        auto *socket = new QTcpSocket(this);
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        if (!socket->setSocketDescriptor(handle)) {
            socket->deleteLater();
            return;
        }
        const QByteArray body = errorBody(QStringLiteral("too many connections"));
        socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Type: " + jsonType + "\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\nRetry-After: 1\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
        if (m_options.log)
            m_options.log(logLine("-", QStringLiteral("-"), 503, 0));
    }

private:
    CdsServerOptions m_options;
    std::shared_ptr<int> m_open = std::make_shared<int>(0);
};

} // namespace

// Origins are separated by blanks, ',' or ';'. An empty setting gives no origins, and then no
// answer carries CORS headers.
QStringList cdsCorsOriginsFromSettings()
{
    const QString origins = readKeyString(RegistryRoot::CurrentUser, QStringLiteral("SOFTWARE\\QMT\\Tavrex\\cds"),
                                          QStringLiteral("CorsOrigins"), {});
    return origins.split(QRegularExpression(QStringLiteral("[\\s,;]+")), Qt::SkipEmptyParts);
}

// A value that is not a number, or that lies outside 1 second to 24 hours or 1 to 100000
// connections, leaves the option as it was.
void cdsConnectionLimitsFromSettings(CdsServerOptions &options)
{
    const QString key = QStringLiteral("SOFTWARE\\QMT\\Tavrex\\cds");
    bool ok = false;
    const int idle = readKeyString(RegistryRoot::CurrentUser, key, QStringLiteral("IdleTimeoutSeconds"), {}).toInt(&ok);
    if (ok && idle >= 1 && idle <= 24 * 3600)
        options.idleTimeoutMs = idle * 1000;
    const int connections = readKeyString(RegistryRoot::CurrentUser, key, QStringLiteral("MaxConnections"), {}).toInt(&ok);
    if (ok && connections >= 1 && connections <= 100000)
        options.maxConnections = connections;
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    // Digests of both: the same length whatever the texts, so neither the
    // length nor the first difference shows in the time taken.
    const QByteArray x = QCryptographicHash::hash(a, QCryptographicHash::Sha256);
    const QByteArray y = QCryptographicHash::hash(b, QCryptographicHash::Sha256);
    // All byte differences are ORed instead of returning at the first, so the loop always covers
    // all 32 digest bytes.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < x.size(); ++i)
        diff |= static_cast<unsigned char>(x[i] ^ y[i]);
    return diff == 0;
}

CdsHttpServer::CdsHttpServer(CdsService *service, const CdsServerOptions &options, QObject *parent)
    : QAbstractHttpServer(parent), m_service(service), m_options(options)
{
}

CdsHttpServer::~CdsHttpServer() = default;

// Returns the port actually bound, which matters when port is 0. On failure it returns 0 with the
// error text and deletes the TCP server. Each call adds a listener with its own connection count.
quint16 CdsHttpServer::listenOn(const QHostAddress &address, quint16 port, QString *error)
{
    auto *tcp = new GuardedTcpServer(m_options, this);
    if (!tcp->listen(address, port)) {
        if (error)
            *error = tcp->errorString();
        delete tcp;
        return 0;
    }
    bind(tcp);
    return tcp->serverPort();
}

namespace {

void addHeader(CdsHttpServer::Response &r, const QPair<QByteArray, QByteArray> &header)
{
    r.headers.append(header);
}

} // namespace

// The order matters. CORS headers are added first so that every answer, errors included, carries
// them. A preflight is answered before the token check, since browsers send it without
// Authorization. After that come the token, the path and the method.
CdsHttpServer::Response CdsHttpServer::respond(const QHttpServerRequest &request)
{
    Response r;
    const auto json = [&r](int status, const QByteArray &body) {
        r.status = status;
        r.body = body;
    };
    const QHttpServerRequest::Method method = request.method();
    const QString path = request.url().path();
    const QByteArray origin = request.value(QByteArrayLiteral("Origin"));
    // With "*" among the origins, any Origin is allowed and the answer says "*"; otherwise the
    // exact origin is sent back.
    const bool cors = !origin.isEmpty()
        && (m_options.corsOrigins.contains(QStringLiteral("*")) || m_options.corsOrigins.contains(QString::fromUtf8(origin)));
    if (cors) {
        addHeader(r, {"Access-Control-Allow-Origin",
                          m_options.corsOrigins.contains(QStringLiteral("*")) ? QByteArray("*") : origin});
        addHeader(r, {"Vary", "Origin"});
    }
    // An OPTIONS request from an origin that is not allowed goes on to the token and path checks
    // like any other request.
    if (method == QHttpServerRequest::Method::Options && cors) {
        r.status = 204;
        addHeader(r, {"Access-Control-Allow-Methods", "GET, POST, OPTIONS"});
        addHeader(r, {"Access-Control-Allow-Headers", "Authorization, Content-Type"});
        addHeader(r, {"Access-Control-Max-Age", "600"});
        return r;
    }
    // An empty configured token turns the bearer check off.
    if (!m_options.token.isEmpty()) {
        const QByteArray authorization = request.value(QByteArrayLiteral("Authorization")).trimmed();
        const bool bearer = authorization.left(7).compare("Bearer ", Qt::CaseInsensitive) == 0;
        // The comparison runs even when the scheme is not Bearer, against an empty token, so both
        // kinds of failure take the same path.
        if (!constantTimeEquals(bearer ? authorization.mid(7).trimmed() : QByteArray(), m_options.token)
            || !bearer) {
            json(401, errorBody(QStringLiteral("a valid bearer token is required")));
            addHeader(r, {"WWW-Authenticate", "Bearer realm=\"tavrex-cds\""});
            return r;
        }
    }
    const QString base = QStringLiteral("/cds-services");
    if (path == base || path == base + QLatin1Char('/')) {
        if (method != QHttpServerRequest::Method::Get) {
            json(405, errorBody(QStringLiteral("only GET is allowed here")));
            addHeader(r, {"Allow", "GET"});
            return r;
        }
        json(200, QJsonDocument(CdsService::discovery()).toJson(QJsonDocument::Compact));
        return r;
    }
    // Everything after "/cds-services/" is the id, so a trailing slash such as "order-sign/" gives
    // 404.
    const QString id = path.startsWith(base + QLatin1Char('/')) ? path.mid(base.size() + 1) : QString();
    if (!CdsService::serviceIds().contains(id)) {
        json(404, errorBody(QStringLiteral("no such service")));
        return r;
    }
    if (method != QHttpServerRequest::Method::Post) {
        json(405, errorBody(QStringLiteral("only POST is allowed here")));
        addHeader(r, {"Allow", "POST"});
        return r;
    }
    // The service id is also the hook name that the body must state.
    const CdsReadResult read = readCdsRequest(request.body(), id);
    if (read.status != 200) {
        json(read.status, errorBody(read.error));
        return r;
    }
    json(200, m_service->answer(read.request));
    return r;
}

// A client's Connection: close is sent back, and the socket is closed after the answer is queued.
// A 204 carries neither Content-Type nor Content-Length. The return value true tells the base
// class that the request was handled.
bool CdsHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    QElapsedTimer timer;
    timer.start();
    const Response r = respond(request);
    const bool close = request.value(QByteArrayLiteral("Connection")).toLower().contains("close");
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(QHttpServerResponder::StatusCode(r.status));
    if (r.status != 204) {
        responder.writeHeader("Content-Type", jsonType);
        responder.writeHeader("Content-Length", QByteArray::number(r.body.size()));
    }
    for (const auto &[name, value] : r.headers)
        responder.writeHeader(name, value);
    if (close)
        responder.writeHeader("Connection", "close");
    // The head's end through the responder, the body handed to the socket
    // whole: a QByteArray written whole is queued without a copy.
    responder.writeBody(QByteArray());
    socket->write(r.body);
    // The guard's byte count is reset only after the whole answer has been queued.
    if (ConnectionGuard *guard = ConnectionGuard::of(socket))
        guard->answered();
    if (close)
        socket->disconnectFromHost();
    if (m_options.log)
        m_options.log(logLine(methodName(request.method()), request.url().path(QUrl::FullyEncoded), r.status,
                              timer.nsecsElapsed() / 1e6));
    return true;
}

void CdsHttpServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    // The same 404 body that respond() gives for an unknown service.
    responder.write(errorBody(QStringLiteral("no such service")), jsonType, QHttpServerResponder::StatusCode::NotFound);
}

} // namespace tavrex
