/*
 * Runs a loopback HTTP server on raw sockets. The constructor binds to a port the kernel chooses
 * and starts an acceptor thread, which gives each connection its own worker thread running serve.
 * serve reads one request, then either answers from m_answers or streams an endless body on the
 * flood path. Every wait polls with a short timeout so that each thread notices m_stop. The
 * destructor joins the acceptor before the workers because only the acceptor adds to m_workers.
 */
#include "support/floodserver.h"

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace tavrex::test {

namespace {

// This is the upper bound on one flood, so a client that keeps reading cannot keep a worker
// sending forever.
constexpr int kMaxFloodMs = 60000;

// Sends everything unless the connection closes or stop is set.
bool sendAll(int fd, const char *data, size_t size, const std::atomic<bool> &stop)
{
    while (size > 0) {
        if (stop)
            return false;
        pollfd p{fd, POLLOUT, 0};
        // Polling for 100 ms instead of blocking in send means stop is still honoured while a
        // client reads nothing. MSG_NOSIGNAL below keeps a closed peer from raising SIGPIPE.
        const int ready = ::poll(&p, 1, 100);
        if (ready == 0)
            continue; // the client takes nothing now
        if (ready < 0 || (p.revents & (POLLERR | POLLHUP)))
            return false;
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

FloodServer::FloodServer(const QByteArray &floodPath, Flood flood, int status)
    : m_floodPath(floodPath)
    , m_flood(flood)
    , m_status(status)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    ::listen(m_listen, 16);
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len);
    // Port 0 asked the kernel for any free port, and getsockname reads back the port it gave.
    m_port = ntohs(addr.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

FloodServer::~FloodServer()
{
    m_stop = true;
    m_acceptor.join();
    for (std::thread &t : m_workers)
        t.join();
    ::close(m_listen);
}

QString FloodServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void FloodServer::acceptLoop()
{
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd >= 0)
            m_workers.emplace_back([this, fd] { serve(fd); });
    }
}

void FloodServer::serve(int fd)
{
    // The request: its head, then as much body as it announces.
    QByteArray in;
    QElapsedTimer clock;
    clock.start();
    qsizetype headEnd = -1;
    qint64 length = 0;
    while (!m_stop && clock.elapsed() < 5000) {
        // Reading stops once the head and its announced body are in: with the blank line at offset
        // 100 and a Content-Length of 42, 146 bytes are enough.
        if (headEnd >= 0 && in.size() >= headEnd + 4 + length)
            break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        in.append(buf, n);
        if (headEnd < 0 && (headEnd = in.indexOf("\r\n\r\n")) >= 0) {
            const QByteArray head = in.left(headEnd).toLower();
            // The 15 characters skipped are "content-length:" itself. The value runs to the line's
            // carriage return and is trimmed, so " 42" becomes 42.
            const qsizetype at = head.indexOf("content-length:");
            if (at >= 0)
                length = head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
        }
    }
    // The target is the text between the first two spaces, so "GET /flood HTTP/1.1" yields /flood.
    const QByteArray path = in.mid(in.indexOf(' ') + 1, in.indexOf(' ', in.indexOf(' ') + 1) - in.indexOf(' ') - 1);
    if (path != m_floodPath) {
        const QByteArray body = m_answers.value(path, "<html></html>");
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\nContent-Length: "
                                + QByteArray::number(body.size()) + "\r\n\r\n";
        // The body goes from the answer itself: a large one is not copied.
        if (sendAll(fd, head.constData(), size_t(head.size()), m_stop))
            sendAll(fd, body.constData(), size_t(body.size()), m_stop);
        ::shutdown(fd, SHUT_WR);
        ::close(fd);
        return;
    }
    ++m_floods;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(m_status) + " X\r\nContent-Type: text/xml\r\n";
    head += m_flood == Flood::HugeLength ? QByteArray("Content-Length: 107374182400\r\n\r\n")
                                         : QByteArray("Transfer-Encoding: chunked\r\n\r\n");
    bool open = sendAll(fd, head.constData(), size_t(head.size()), m_stop);
    const bool trickle = m_flood == Flood::TrickleChunked;
    QByteArray data(trickle ? 100 : 64 * 1024, 'x');
    if (m_flood != Flood::HugeLength)
        data = QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
    clock.restart();
    while (open && !m_stop && clock.elapsed() < kMaxFloodMs) {
        open = sendAll(fd, data.constData(), size_t(data.size()), m_stop);
        if (open)
            m_sent += data.size();
        if (trickle)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // A closed connection shows as readable with nothing to read.
        pollfd p{fd, POLLIN, 0};
        if (open && ::poll(&p, 1, 0) > 0) {
            char c;
            if (::recv(fd, &c, 1, MSG_DONTWAIT) == 0)
                open = false;
        }
    }
    // open is false after a failed or interrupted send as well as after the peer has closed, and
    // each such end is counted here.
    if (!open)
        ++m_closed;
    ::close(fd);
}

} // namespace tavrex::test
