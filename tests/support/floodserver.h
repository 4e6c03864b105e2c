#pragma once
// An HTTP server on 127.0.0.1 that runs in its own threads, for answers a
// client must cut off: on the flood path it sends an endless answer as fast
// as the client takes it (or slowly, a trickle) until the client closes the
// connection or the server is destroyed (at most a minute); every other path
// gets its fixed answer.
#include <QByteArray>
#include <QHash>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace tavrex::test {

class FloodServer {
public:
    enum class Flood {
        Chunked,       // Transfer-Encoding: chunked, no end
        HugeLength,    // a Content-Length of 100 GB
        TrickleChunked // chunked, 100 bytes every 50 ms
    };
    explicit FloodServer(const QByteArray &floodPath, Flood flood = Flood::Chunked, int status = 200);
    ~FloodServer();
    FloodServer(const FloodServer &) = delete;
    FloodServer &operator=(const FloodServer &) = delete;

    // The answer (200, text/xml) of another path.
    void setAnswer(const QByteArray &path, const QByteArray &body) { m_answers.insert(path, body); }
    QString base() const;

    // Bytes sent on the flood path so far.
    qint64 floodBytes() const { return m_sent.load(); }
    // Flood connections opened, and those the client has closed.
    int floods() const { return m_floods.load(); }
    int floodsClosed() const { return m_closed.load(); }

private:
    void acceptLoop();
    void serve(int fd);

    QByteArray m_floodPath;
    Flood m_flood;
    int m_status;
    QHash<QByteArray, QByteArray> m_answers;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_sent{0};
    std::atomic<int> m_floods{0};
    std::atomic<int> m_closed{0};
    std::thread m_acceptor;
    std::vector<std::thread> m_workers;
};

} // namespace tavrex::test
