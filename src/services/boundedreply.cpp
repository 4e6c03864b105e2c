#include "services/boundedreply.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace tavrex {

void keepToOrigin(QNetworkRequest &request)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
}

void limitReadBuffer(QNetworkReply *reply)
{
    // The network thread learns the size only from a signal of the reply,
    // which reaches it once the request has started. A request with a body
    // starts from a queued call, so a size set at once would be lost and the
    // reply would read without limit: that start runs here first. (Nothing
    // else is queued for such a reply yet; a GET has started already.)
    const QNetworkAccessManager::Operation op = reply->operation();
    if (op == QNetworkAccessManager::PostOperation || op == QNetworkAccessManager::PutOperation
        || op == QNetworkAccessManager::CustomOperation)
        QCoreApplication::sendPostedEvents(reply, QEvent::MetaCall);
    reply->setReadBufferSize(replyBufferBytes);
}

BoundedReply::BoundedReply(QNetworkReply *reply, qint64 maxBytes, int timeoutMs, QObject *parent)
    : QObject(parent)
    , m_reply(reply)
    , m_maxBytes(maxBytes)
    , m_timeoutMs(timeoutMs)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        abortWith(QStringLiteral("no answer from %1 within %2 s")
                      .arg(m_reply ? m_reply->url().host() : QString())
                      .arg(m_timeoutMs / 1000.0, 0, 'f', 1),
                  Failure::TimedOut);
    });
    if (!reply) {
        m_failure = Failure::Network;
        m_error = QStringLiteral("no request");
        m_done = true;
        return;
    }
    limitReadBuffer(reply);
    connect(reply, &QNetworkReply::readyRead, this, &BoundedReply::take);
    connect(reply, &QNetworkReply::finished, this, &BoundedReply::finish);
    connect(reply, &QObject::destroyed, this, [this] {
        if (!m_done) {
            if (m_error.isEmpty()) {
                m_failure = Failure::Network;
                m_error = QStringLiteral("the request was dropped");
            }
            m_done = true;
            m_timer.stop();
            Q_EMIT done();
        }
    });
    m_timer.start(qMax(1, timeoutMs));
    if (reply->isFinished())
        QTimer::singleShot(0, this, &BoundedReply::finish);
}

BoundedReply::~BoundedReply()
{
    if (m_reply) {
        m_reply->disconnect(this);
        if (!m_reply->isFinished())
            m_reply->abort();
        m_reply->deleteLater();
    }
}

void BoundedReply::restartTimer(int ms)
{
    m_timeoutMs = ms;
    if (!m_done)
        m_timer.start(qMax(1, ms));
}

void BoundedReply::abortWith(const QString &why, Failure failure)
{
    if (m_failure == Failure::None) {
        m_failure = failure;
        m_error = why;
    }
    if (m_reply && !m_reply->isFinished())
        m_reply->abort(); // finished() follows at once
    else
        finish();
}

void BoundedReply::take()
{
    while (m_reply && m_failure == Failure::None && m_reply->bytesAvailable() > 0) {
        const QByteArray chunk = m_reply->read(replyBufferBytes);
        if (chunk.isEmpty())
            break;
        m_received += chunk.size();
        if (m_sink) {
            if (!m_sink(chunk)) {
                abortWith(QStringLiteral("the transfer was stopped"));
                return;
            }
            continue;
        }
        if (m_maxBytes >= 0 && m_received > m_maxBytes) {
            abortWith(QStringLiteral("the answer of %1 exceeds %2 bytes")
                          .arg(m_reply->url().host())
                          .arg(m_maxBytes),
                      Failure::TooLarge);
            return;
        }
        if (m_body.isEmpty()) {
            // An announced length within the ceiling is held in one piece
            // from the start, without the copies of growing.
            bool known = false;
            const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
            if (known && length > chunk.size() && (m_maxBytes < 0 || length <= m_maxBytes))
                m_body.reserve(length);
        }
        m_body += chunk;
    }
}

void BoundedReply::finish()
{
    if (m_done)
        return;
    if (m_reply && m_failure == Failure::None)
        take();
    m_done = true;
    m_timer.stop();
    if (m_reply) {
        m_status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        m_networkError = m_reply->error();
        if (m_failure == Failure::None && m_networkError != QNetworkReply::NoError) {
            m_failure = Failure::Network;
            m_error = m_reply->errorString();
        }
    }
    Q_EMIT done();
}

void BoundedReply::wait()
{
    if (m_done)
        return;
    QEventLoop loop;
    connect(this, &BoundedReply::done, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace tavrex
