#pragma once
// One bounded HTTP answer: every fetch of the program reads its reply through
// this. The answer is taken as it arrives (whatever the transfer encoding) and
// the reply keeps only a small buffer, so the network layer stops reading from
// the socket while nobody takes the data; an answer longer than the ceiling and
// a reply still running at the time-out are aborted at once.
#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <utility>

class QNetworkRequest;

namespace tavrex {

// Bytes the reply itself may hold before the network layer waits for us.
inline constexpr qint64 replyBufferBytes = 256 * 1024;

// Gives reply the small buffer above. Without it reaching the network
// thread, that thread reads a chunked answer for as long as the socket has
// data, hands nothing on and cannot even take the abort.
void limitReadBuffer(QNetworkReply *reply);

// A service call stays with the address it was sent to: a redirect to
// another scheme, host or port is not followed (nor one to a weaker scheme).
void keepToOrigin(QNetworkRequest &request);

class BoundedReply : public QObject {
    Q_OBJECT
public:
    enum class Failure {
        None,
        TooLarge, // the answer passed maxBytes
        TimedOut, // no end within the time-out
        Network,  // the reply's own error
    };

    // Watches reply (its deletion included) from now on; the time-out starts
    // at once. A negative maxBytes reads nothing into body() (the sink sees
    // every chunk).
    BoundedReply(QNetworkReply *reply, qint64 maxBytes, int timeoutMs, QObject *parent = nullptr);
    ~BoundedReply() override;

    // Each chunk as it arrives, instead of body(); false aborts the reply
    // (a failure the sink names with abortWith()).
    void setSink(std::function<bool(const QByteArray &chunk)> sink) { m_sink = std::move(sink); }
    // Starts the time-out again with ms.
    void restartTimer(int ms);
    // Aborts the reply with this failure text (the first one counts).
    void abortWith(const QString &why, Failure failure = Failure::Network);

    // Runs a local event loop (user input excluded) until done().
    void wait();

    QNetworkReply *reply() const { return m_reply; }
    bool isDone() const { return m_done; }
    const QByteArray &body() const { return m_body; }
    // The body handed over; body() is empty afterwards.
    QByteArray takeBody() { return std::exchange(m_body, QByteArray()); }
    qint64 received() const { return m_received; }
    Failure failure() const { return m_failure; }
    // "" when the reply ended well; else why (the reply's error text for a
    // network failure, an HTTP error status included).
    QString errorText() const { return m_error; }
    int status() const { return m_status; }
    QNetworkReply::NetworkError networkError() const { return m_networkError; }

Q_SIGNALS:
    // Once: the reply ended, failed or was aborted.
    void done();

private:
    void take();
    void finish();

    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;
    qint64 m_maxBytes;
    int m_timeoutMs;
    std::function<bool(const QByteArray &)> m_sink;
    QByteArray m_body;
    qint64 m_received = 0;
    Failure m_failure = Failure::None;
    QString m_error;
    int m_status = 0;
    QNetworkReply::NetworkError m_networkError = QNetworkReply::NoError;
    bool m_done = false;
};

} // namespace tavrex
