#pragma once
// The HTTP client of the program update: the package download, its signature
// and the update-information post. Every transfer is bounded, so that a
// server that does not answer, stalls or trickles never holds the program's
// exit: a transfer that is not answered within answerMs, receives nothing for
// stallMs or is not finished within its whole limit is aborted. Failures
// raise WebServiceError.
#include "services/webservices.h"

#include <QByteArray>
#include <QNetworkProxy>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace tavrex {

struct UpdateLimits {
    int answerMs = 15000;        // until the first byte of the answer
    int stallMs = 30000;         // longest pause while receiving
    int downloadMs = 10 * 60000; // the whole package
    int smallTransferMs = 15000; // the signature and the post
    qint64 maxSignatureBytes = 4096;
    qint64 maxPackageBytes = qint64(1) << 30; // the package download
};

class UpdateHttp {
public:
    // Percent of the bytes received, rounded.
    using Progress = std::function<void(int percent)>;

    UpdateHttp(const QNetworkProxy &proxy, const UpdateLimits &limits);
    ~UpdateHttp();
    UpdateHttp(const UpdateHttp &) = delete;
    UpdateHttp &operator=(const UpdateHttp &) = delete;

    // Streams the answer of a GET into `path` (created or truncated). The file
    // is complete only when this returns: a failed, short or aborted transfer
    // raises and removes it.
    void download(const QUrl &url, const QString &path, const Progress &progress = {});
    // The body of a GET, at most maxBytes.
    QByteArray fetch(const QUrl &url, qint64 maxBytes);
    // A form-encoded POST with the given user agent; the answer is read and returned.
    QByteArray postForm(const QUrl &url, const QByteArray &body, const QByteArray &userAgent);

private:
    struct Transfer;
    void run(QNetworkReply *reply, int wholeMs, Transfer &transfer);

    UpdateLimits m_limits;
    std::unique_ptr<QNetworkAccessManager> m_nam;
};

// Form encoding of one value: percent-encoded UTF-8.
QByteArray formValue(const QString &value);

} // namespace tavrex
