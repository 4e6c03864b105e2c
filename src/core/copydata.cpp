/*
 * Carries text messages between processes over local sockets. Senders build length-prefixed frames
 * with copyDataFrame and push them with sendCopyData; CopyDataServer accepts connections, splits
 * their bytes into frames and emits each text. Each connection gets a single-shot QTimer child as
 * its frame deadline, which readFrames starts while a partial frame waits and stops once it
 * completes. refuse discards a connection that stalls, closes mid-frame, announces too long a
 * frame or pushes the total held bytes past the limit. Membership in m_sockets guards every later
 * callback on a socket already refused.
 */
#include "core/copydata.h"

#include "core/cp1250.h"
#include "core/diary.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tavrex {

// On Unix the name becomes a socket path in the runtime folder, or in the system temp folder when
// no runtime folder is known, e.g. "TfrmMain" gives "<runtime>/tavrex-TfrmMain".
QString copyDataServerName(const QString &windowClass)
{
#ifdef Q_OS_WIN
    return windowClass;
#else
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    return QDir(runtime).filePath(QStringLiteral("tavrex-") + windowClass);
#endif
}

QString copyDataText(const QByteArray &payload)
{
    // Without a zero byte the whole payload is text; e.g. "A=1\0/tmp/s" gives the text "A=1".
    const int zero = payload.indexOf('\0');
    const QByteArray bytes = zero >= 0 ? payload.left(zero) : payload;
    if (payload.isEmpty())
        return QStringLiteral("semmi");
    return decodeCp1250(bytes);
}

namespace {

// Example: a 600-character text gives its first 500 characters plus "… (600 characters)".
QString shortened(QStringView text)
{
    if (text.size() <= arrivedShownChars)
        return text.toString();
    return text.left(arrivedShownChars).toString() + QStringLiteral("… (%1 characters)").arg(text.size());
}

} // namespace

QString arrivedMessage(const QString &text)
{
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    const QStringView all(text);
    // Without '=' the whole text is the name and the value is empty. Example: " dose = 5" has '='
    // at 6, giving name "DOSE" and value " 5".
    const QString name = shortened((eq >= 0 ? all.left(eq) : all).trimmed()).toUpper();
    const QString value = eq >= 0 ? shortened(all.mid(eq + 1)) : QString();
    return QStringLiteral("arrived = ") + shortened(all) + QLatin1Char('\n') + name + QLatin1Char('\n') + value;
}

QString copyDataReplyTo(const QByteArray &payload)
{
    const int zero = payload.indexOf('\0');
    if (zero < 0)
        return QString();
    QByteArray rest = payload.mid(zero + 1);
    const int end = rest.indexOf('\0');
    if (end >= 0)
        rest.truncate(end);
    return QString::fromUtf8(rest);
}

// Example: a head announcing 5 followed by only 3 bytes gives Incomplete with length 5; with 5 or
// more bytes after the head it gives Frame with consumed 9.
CopyDataFrameRead readCopyDataFrame(QByteArrayView received)
{
    CopyDataFrameRead r;
    if (received.size() < 4)
        return r;
    const quint32 length = qFromBigEndian<quint32>(received.data());
    r.length = qint64(length);
    // Checked before the payload is awaited, so an oversized length is refused from its four head
    // bytes alone.
    if (length > quint32(copyDataMaxFrame)) {
        r.status = CopyDataFrameRead::TooLong;
        return r;
    }
    if (received.size() - 4 < r.length)
        return r;
    r.status = CopyDataFrameRead::Frame;
    r.payload = received.sliced(4, r.length).toByteArray();
    r.consumed = 4 + r.length;
    return r;
}

QByteArray copyDataFrame(const QString &text, const QString &replyTo)
{
    // The zero byte is always written, so the receiver finds where the text ends even when no
    // reply name follows.
    QByteArray bytes = encodeCp1250(text) + '\0';
    if (!replyTo.isEmpty())
        bytes += replyTo.toUtf8();
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(quint32(bytes.size()), frame.data());
    return frame + bytes;
}

bool sendCopyData(const QString &serverName, const QString &text, int timeoutMs, const QString &replyTo)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(copyDataFrame(text, replyTo));
    // A long frame leaves in several writes: all of it before the socket closes.
    bool ok = true;
    while (ok && socket.bytesToWrite() > 0)
        ok = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return ok;
}

bool copyDataServerExists(const QString &serverName, int timeoutMs)
{
    QLocalSocket probe;
    probe.connectToServer(serverName);
    const bool live = probe.waitForConnected(timeoutMs);
    probe.abort();
    return live;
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
    // No live owner answered within 500 ms, so a leftover socket file is removed before listening.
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
        m_sockets.append(socket);
        // At most one whole frame of a connection waits here; the rest stays
        // with the sender until the frame has been read.
        socket->setReadBufferSize(4 + copyDataMaxFrame);
        // A frame has a fixed time from its first byte: bytes trickling in do
        // not extend it.
        auto *deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        deadline->setInterval(m_frameTimeoutMs);
        connect(deadline, &QTimer::timeout, this, [this, socket] {
            if (socket->bytesAvailable() > 0)
                refuse(socket, QStringLiteral("message not completed within %1 ms").arg(m_frameTimeoutMs));
        });
        // Bytes still buffered are read first, so a frame whose last bytes came just before the
        // close is still delivered.
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            readFrames(socket);
            if (socket->bytesAvailable() > 0)
                refuse(socket, QStringLiteral("connection closed inside a message"));
            drop(socket);
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrames(socket); });
        readFrames(socket);
    }
}

// After readFrames only partial frames remain in the buffers, so this sums unfinished frames
// across connections.
qint64 CopyDataServer::heldBytes() const
{
    qint64 held = 0;
    for (const QLocalSocket *socket : m_sockets)
        held += socket->bytesAvailable();
    return held;
}

void CopyDataServer::refuse(QLocalSocket *socket, const QString &reason)
{
    if (auto *deadline = socket->findChild<QTimer *>())
        deadline->stop();
    socket->readAll();
    socket->abort();
    writeDiaryError(m_diaryPlace, QStringLiteral("message refused: ") + reason);
    emit frameRefused(reason);
    drop(socket);
}

void CopyDataServer::drop(QLocalSocket *socket)
{
    // A socket already refused is no longer listed; returning here keeps deleteLater from being
    // requested twice when its disconnect follows.
    if (!m_sockets.removeOne(socket))
        return;
    socket->deleteLater();
#ifdef __GLIBC__
    // The read buffers of a dropped connection go back to the system once it
    // is deleted, not only to the heap.
    if (m_sockets.isEmpty())
        QTimer::singleShot(0, this, [] { malloc_trim(0); });
#endif
}

void CopyDataServer::readFrames(QLocalSocket *socket)
{
    if (!m_sockets.contains(socket))
        return;
    auto *deadline = socket->findChild<QTimer *>();
    while (socket->bytesAvailable() >= 4) {
        // peek leaves the head in the buffer, so an incomplete frame is read again whole on the
        // next readyRead.
        const CopyDataFrameRead head = readCopyDataFrame(socket->peek(4));
        if (head.status == CopyDataFrameRead::TooLong) {
            refuse(socket, QStringLiteral("frame of %1 bytes exceeds %2").arg(head.length).arg(copyDataMaxFrame));
            // An oversized frame still reports "semmi" through textArrived, but nothing through
            // messageArrived.
            emit textArrived(QStringLiteral("semmi"));
            return;
        }
        if (socket->bytesAvailable() < 4 + head.length)
            break;
        const CopyDataFrameRead frame = readCopyDataFrame(socket->read(4 + head.length));
        if (deadline)
            deadline->stop();
        const QString text = copyDataText(frame.payload);
        emit textArrived(text);
        emit messageArrived(text, copyDataReplyTo(frame.payload));
    }
    if (socket->bytesAvailable() == 0) {
        if (deadline)
            deadline->stop();
        return;
    }
    if (deadline && !deadline->isActive())
        deadline->start();
    // Example with defaults: four connections each waiting on 1 MiB of a frame hold 4 MiB; one
    // more byte arriving on any of them refuses that connection.
    if (heldBytes() > m_maxHeldBytes)
        refuse(socket, QStringLiteral("unfinished messages hold more than %1 bytes").arg(m_maxHeldBytes));
}

} // namespace tavrex
