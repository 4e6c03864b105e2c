/*
 * Synchronous HTTP transfers for the update run. download, fetch and postForm each prepare a
 * Transfer whose sink takes the received bytes, then hand the reply to run. run spins a local
 * event loop until the reply finishes or a limit fires. One single-shot timer bounds the whole
 * transfer. A second one is restarted on every answer or piece of data, with the answer limit
 * before the headers and the stall limit after them. Every failure ends in a WebServiceError
 * carrying the first cause recorded in Transfer::failure.
 */
#include "services/updatehttp.h"

#include "services/boundedreply.h"
#include "core/filewrite.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace tavrex {

// Shared by run's handlers and the caller's sink. failure keeps only the first cause, so a sink
// can record a precise reason before it returns false.
struct UpdateHttp::Transfer {
    std::function<bool(const QByteArray &)> sink; // false stops the transfer
    Progress progress;
    QString failure;
    qint64 received = 0;
    qint64 expected = -1; // Content-Length, -1 when not given
    int status = 0;
};

UpdateHttp::UpdateHttp(const QNetworkProxy &proxy, const UpdateLimits &limits)
    : m_limits(limits)
    , m_nam(std::make_unique<QNetworkAccessManager>())
{
    m_nam->setProxy(proxy);
    // A package may move to a mirror; never from https to http.
    m_nam->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

UpdateHttp::~UpdateHttp() = default;

void UpdateHttp::run(QNetworkReply *raw, int wholeMs, Transfer &t)
{
    // Becomes null if the reply is destroyed while the loop runs, and each later use checks it.
    QPointer<QNetworkReply> reply(raw);
    // A small buffer in the reply: the network layer reads no faster than
    // the data is taken here, so an abort acts at once.
    limitReadBuffer(raw);
    QEventLoop loop;
    QTimer whole, quiet;
    whole.setSingleShot(true);
    quiet.setSingleShot(true);
    bool answered = false;

    // Records only the first cause, aborts the reply and leaves the loop.
    auto fail = [&](const QString &why) {
        if (t.failure.isEmpty())
            t.failure = why;
        if (reply)
            reply->abort();
        loop.quit();
    };
    QObject::connect(&whole, &QTimer::timeout, &loop, [&] {
        fail(QStringLiteral("the transfer did not end within %1 s").arg(wholeMs / 1000.0, 0, 'f', 1));
    });
    QObject::connect(&quiet, &QTimer::timeout, &loop, [&] {
        fail(answered ? QStringLiteral("no data for %1 s").arg(m_limits.stallMs / 1000.0, 0, 'f', 1)
                      : QStringLiteral("no answer within %1 s").arg(m_limits.answerMs / 1000.0, 0, 'f', 1));
    });
    // A missing Content-Length leaves expected at -1, which skips the length check at the end.
    // Status 0 until this runs means the headers are not known yet.
    QObject::connect(raw, &QNetworkReply::metaDataChanged, &loop, [&] {
        answered = true;
        t.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        bool ok = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        t.expected = ok ? length : -1;
        quiet.start(m_limits.stallMs);
    });
    QObject::connect(raw, &QNetworkReply::readyRead, &loop, [&] {
        answered = true;
        quiet.start(m_limits.stallMs);
        // A non-200 status fails at the first body data, so that error body never reaches the
        // sink.
        if (t.status != 0 && t.status != 200) {
            // The error body is not the content, and may not end.
            fail(QStringLiteral("HTTP status %1 from %2").arg(t.status).arg(reply->url().toString()));
            return;
        }
        const QByteArray data = reply->readAll();
        t.received += data.size();
        if (t.sink && !t.sink(data)) {
            fail(t.failure.isEmpty() ? QStringLiteral("the answer is too large") : t.failure);
            return;
        }
        // Example: 30,000 of 120,000 expected bytes reports round(25.0) = 25.
        if (t.progress)
            t.progress(int(std::lround(100.0 * double(t.received) / double(qMax<qint64>(1, t.expected)))));
    });
    QObject::connect(raw, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    // An already finished reply skips the loop. qMax keeps each timer at 1 ms or more.
    if (!raw->isFinished()) {
        whole.start(qMax(1, wholeMs));
        quiet.start(qMax(1, m_limits.answerMs));
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // Takes bytes still buffered after the loop and reads the status again. The checks then run in
    // order: network error, non-200 status, length mismatch. Example: 900 of 1000 expected bytes
    // gives "900 of 1000 bytes received".
    if (reply && t.failure.isEmpty()) {
        const QByteArray rest = reply->readAll();
        if (!rest.isEmpty() && (t.status == 0 || t.status == 200)) {
            t.received += rest.size();
            if (t.sink && !t.sink(rest))
                t.failure = QStringLiteral("the answer is too large");
        }
        t.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (t.failure.isEmpty() && reply->error() != QNetworkReply::NoError)
            t.failure = reply->errorString();
        else if (t.failure.isEmpty() && t.status != 200)
            t.failure = QStringLiteral("HTTP status %1 from %2").arg(t.status).arg(reply->url().toString());
        else if (t.failure.isEmpty() && t.expected >= 0 && t.received != t.expected)
            t.failure = QStringLiteral("%1 of %2 bytes received").arg(t.received).arg(t.expected);
    }
    // Deleted later from the event loop, whether the transfer succeeded or failed.
    if (reply)
        reply->deleteLater();
    if (!t.failure.isEmpty())
        throw WebServiceError(t.failure);
}

// The file is opened before the request is sent. On any exception the partial file is closed and
// removed, so a failed download leaves no package behind.
void UpdateHttp::download(const QUrl &url, const QString &path, const Progress &progress)
{
    QFile file(path);
    // Unbuffered: a write that does not fit fails at once, with its cause.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw WebServiceError(QStringLiteral("cannot write ") + path + QStringLiteral(": ") + file.errorString());
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    Transfer t;
    t.progress = progress;
    const qint64 limit = m_limits.maxPackageBytes;
    t.sink = [&file, &t, limit](const QByteArray &data) {
        // run has already added this piece to received, so the piece that takes the total past the
        // limit is refused before it is written.
        if (t.received > limit) {
            t.failure = QStringLiteral("the package exceeds %1 bytes").arg(limit);
            return false;
        }
        if (writeWhole(file, data))
            return true;
        t.failure = QStringLiteral("cannot write ") + file.fileName() + QStringLiteral(": ") + file.errorString();
        return false;
    };
    try {
        run(m_nam->get(request), m_limits.downloadMs, t);
        // Flushes and closes inside the try, so a failing flush also removes the file.
        if (!file.flush())
            throw WebServiceError(QStringLiteral("cannot write ") + path + QStringLiteral(": ") + file.errorString());
        file.close();
    } catch (...) {
        file.close();
        file.remove();
        throw;
    }
}

QByteArray UpdateHttp::fetch(const QUrl &url, qint64 maxBytes)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QByteArray body;
    Transfer t;
    // Once body exceeds maxBytes the sink returns false, and run reports "the answer is too
    // large". At most one piece beyond the limit is ever held.
    t.sink = [&body, maxBytes](const QByteArray &data) {
        body += data;
        return body.size() <= maxBytes;
    };
    run(m_nam->get(request), m_limits.smallTransferMs, t);
    return body;
}

QByteArray UpdateHttp::postForm(const QUrl &url, const QByteArray &body, const QByteArray &userAgent)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    keepToOrigin(request);
    QByteArray answer;
    Transfer t;
    t.sink = [&answer](const QByteArray &data) {
        answer += data;
        // The answer is capped at 1 << 20 bytes (1 MiB).
        return answer.size() <= 1 << 20;
    };
    run(m_nam->post(request, body), m_limits.smallTransferMs, t);
    return answer;
}

QByteArray formValue(const QString &value)
{
    // Every character outside the unreserved set (letters, digits, '-', '.', '_', '~') becomes %XX
    // of its UTF-8 bytes, so '&', '=' and '+' cannot break the form.
    return QUrl::toPercentEncoding(value);
}

} // namespace tavrex
