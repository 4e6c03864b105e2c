/*
 * Passes text from another program to the main window over a local socket. sendCopyData connects,
 * writes one frame from copyDataFrame and disconnects. CopyDataServer listens on the name from
 * copyDataServerName, splits each connection's stream into frames in readFrames and emits
 * textArrived with the text decoded by copyDataText.
 */
#include "shell/copydata.h"

#include "core/cp1250.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtEndian>

namespace tavrex {

QString copyDataServerName(const QString &windowClass)
{
#ifdef Q_OS_WIN
    return windowClass;
#else
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without a runtime folder the socket goes to the temp folder.
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    return QDir(runtime).filePath(QStringLiteral("tavrex-") + windowClass);
#endif
}

QString copyDataText(const QByteArray &payload)
{
    const int zero = payload.indexOf('\0');
    const QByteArray bytes = zero >= 0 ? payload.left(zero) : payload;
    // Only a wholly empty payload gives "semmi"; one whose first byte is zero is decoded from no
    // bytes.
    if (payload.isEmpty())
        return QStringLiteral("semmi");
    return decodeCp1250(bytes);
}

QString arrivedMessage(const QString &text)
{
    const int eq = text.indexOf(QLatin1Char('='));
    const QString name = (eq >= 0 ? text.left(eq) : text).trimmed().toUpper();
    const QString value = eq >= 0 ? text.mid(eq + 1) : QString();
    return QStringLiteral("arrived = ") + text + QLatin1Char('\n') + name + QLatin1Char('\n') + value;
}

QByteArray copyDataFrame(const QString &text)
{
    // The zero terminator is counted in the length: "ab" gives a length of 3 and a 7-byte frame.
    const QByteArray bytes = encodeCp1250(text) + '\0';
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(quint32(bytes.size()), frame.data());
    return frame + bytes;
}

bool sendCopyData(const QString &serverName, const QString &text, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(copyDataFrame(text));
    const bool ok = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return ok;
}

CopyDataServer::CopyDataServer(QObject *parent)
    : QObject(parent)
    , m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &CopyDataServer::onConnection);
}

CopyDataServer::~CopyDataServer() = default;

bool CopyDataServer::listen(const QString &serverName)
{
    // Listening with access options replaces a socket file silently: ask
    // first whether a live window owns the name.
    QLocalSocket probe;
    probe.connectToServer(serverName);
    if (probe.waitForConnected(500)) {
        probe.abort();
        return false;
    }
    // Removes a socket file that no live window answered on, so listen does not fail on it.
    QLocalServer::removeServer(serverName);
    return m_server->listen(serverName);
}

QString CopyDataServer::serverName() const
{
    return m_server->fullServerName();
}

void CopyDataServer::onConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrames(socket); });
        // Reads at once, since data may already be buffered before readyRead was connected.
        readFrames(socket);
    }
}

void CopyDataServer::readFrames(QLocalSocket *socket)
{
    while (socket->bytesAvailable() >= 4) {
        char head[4];
        // The header is only peeked, so it stays in the buffer until the whole frame has arrived,
        // and the next readyRead starts again from it.
        socket->peek(head, 4);
        const quint32 length = qFromBigEndian<quint32>(head);
        if (length > quint32(copyDataMaxFrame)) {
            // A length over the limit drops the connection instead of waiting for that many bytes.
            socket->readAll();
            socket->abort();
            emit textArrived(QStringLiteral("semmi"));
            return;
        }
        if (socket->bytesAvailable() < qint64(4 + length))
            return;
        socket->read(4);
        emit textArrived(copyDataText(socket->read(length)));
    }
}

} // namespace tavrex
