/*
 * HttpConnection connects when it is built. request writes the request text and passes it to raw,
 * which writes the bytes and keeps reading into m_buffer under QTest::qWaitFor until complete can
 * cut one whole reply from it. Bytes left after that reply stay buffered for the next call, so an
 * interim reply and the final one come back from two separate raw calls on the same connection.
 * HttpReply holds the header block and the body, and offers case-insensitive header lookup and
 * JSON parsing of the body. Only Content-Length sets the body's size: a reply without it is taken
 * to have an empty body.
 */
#pragma once
// A plain HTTP/1.1 client over one loopback connection for the service's
// tests: the request goes out byte for byte as given, the answer is read
// while the event loop runs (the server under test lives in this thread).
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QTcpSocket>
#include <QTest>

namespace tavrex::test {

// head is the status line plus the header lines, without the blank line that ends them.
struct HttpReply {
    int status = 0; // 0: no answer
    QByteArray head;
    QByteArray body;
    bool closed = false; // the server closed the connection after it

    // Lines are split on '\n' and trimmed, which drops the '\r'. Names match without regard to
    // case, the first match wins, and a missing header gives an empty array. The status line has
    // no colon, so it never matches.
    QByteArray header(const QByteArray &name) const
    {
        for (const QByteArray &line : head.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }
    // A body that is not a JSON object gives an empty object, so a missing "error" text reads as
    // empty.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

class HttpConnection {
public:
    // The constructor waits up to 5 seconds and does not report a failure; callers check
    // connected().
    explicit HttpConnection(quint16 port)
    {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        (void)QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::ConnectedState; }, 5000);
    }

    bool connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

    // Content-Type and Content-Length are added when there is a body or the method is POST, so an
    // empty POST still announces a length of 0. The caller's headers come before these, and Host
    // is always 127.0.0.1.
    HttpReply request(const QByteArray &method, const QByteArray &path, const QByteArray &body = {},
                      const QList<QPair<QByteArray, QByteArray>> &headers = {})
    {
        QByteArray r = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        for (const auto &[name, value] : headers)
            r += name + ": " + value + "\r\n";
        if (!body.isEmpty() || method == "POST")
            r += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
        return raw(r + "\r\n" + body);
    }

    // Sends bytes without waiting for an answer.
    void send(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
    }

    // raw waits up to 20 seconds for a whole reply or a dropped connection, then reads once more
    // and tries again, to pick up bytes that came with the close. After a reply, it waits up to 3
    // seconds for the server to close if the reply said "Connection: close"; otherwise it checks
    // just once. closed records what it saw.
    HttpReply raw(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        HttpReply reply;
        (void)QTest::qWaitFor([&] {
            m_buffer += m_socket.readAll();
            return complete(&reply) || m_socket.state() != QAbstractSocket::ConnectedState;
        }, 20000);
        m_buffer += m_socket.readAll();
        complete(&reply);
        if (reply.status != 0) {
            (void)QTest::qWaitFor([this] { return m_socket.state() != QAbstractSocket::ConnectedState; },
                            reply.header("Connection") == "close" ? 3000 : 0);
            reply.closed = m_socket.state() != QAbstractSocket::ConnectedState;
        }
        return reply;
    }

private:
    // complete returns false until the header block and the full Content-Length body are in the
    // buffer. For example, "HTTP/1.1 100 Continue\r\n\r\n" has no length, so the body is empty and
    // only the header bytes plus four are removed.
    bool complete(HttpReply *reply)
    {
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        HttpReply r;
        r.head = m_buffer.left(end);
        // A missing or unreadable Content-Length converts to 0.
        const qsizetype length = r.header("Content-Length").toLongLong();
        if (m_buffer.size() < end + 4 + length)
            return false;
        // Characters 9 to 11 of "HTTP/1.1 200 OK" are the status code.
        r.status = r.head.mid(9, 3).toInt();
        r.body = m_buffer.mid(end + 4, length);
        // Removing only this reply's bytes keeps any later reply in the buffer for the next call.
        m_buffer.remove(0, end + 4 + length);
        *reply = r;
        return true;
    }

    QTcpSocket m_socket;
    // Bytes read from the socket that are not yet part of a returned reply; they carry over
    // between calls.
    QByteArray m_buffer;
};

} // namespace tavrex::test
