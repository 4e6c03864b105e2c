/*
 * Runs the SPC request as a chain of asynchronous steps on one network access manager. start()
 * drops any earlier call and probes the host's root page; a reply carrying an HTTP status lets
 * fetchWsdl() read the endpoint from the WSDL, and postCall() posts the SOAP envelope there. Each
 * step goes through send(), which wraps its reply in a BoundedReply held in m_call, so cancel()
 * drops whichever step is running and isRunning() follows it. Every outcome the steps reach goes
 * through finish(), which emits finished() with the kind, the text and the diary message.
 */
#include "clinical/spcwebsource.h"

#include "clinical/spcdocument.h"
#include "services/soapenvelope.h"

#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace tavrex {

namespace {

// Turns a byte count into mebibytes with one decimal for the size message, e.g. 33554432 gives
// "32.0 MB".
QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024 * 1024), 'f', 1) + QStringLiteral(" MB");
}

} // namespace

SpcWebFetch::SpcWebFetch(const WebServiceSettings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_nam(std::make_unique<QNetworkAccessManager>())
{
    // The result type must be a registered metatype to travel through queued signal connections.
    qRegisterMetaType<SpcWebResult>();
    // Every call stays with its address: no redirect to another scheme, host
    // or port is followed.
    m_nam->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    // The proxy is set only when useProxy is on; the port is clamped before the cast to quint16,
    // so a setting of 70000 becomes 65535 instead of wrapping around.
    if (m_settings.useProxy)
        m_nam->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, m_settings.proxyServer,
                                      quint16(qBound(0, m_settings.proxyPort, 65535)), m_settings.proxyUser,
                                      m_settings.proxyPassword));
    // The proxy credentials answer the configured proxy's challenge once;
    // a server's own challenge gets no credentials at all.
    connect(m_nam.get(), &QNetworkAccessManager::proxyAuthenticationRequired, this,
            [this](const QNetworkProxy &proxy, QAuthenticator *auth) {
                // start() resets the counter, so each fetch answers at most one challenge, and
                // only for the proxy isConfiguredProxy matches; a second challenge in the same
                // fetch is left unanswered.
                if (++m_proxyChallenges == 1 && isConfiguredProxy(m_settings, proxy)) {
                    auth->setUser(m_settings.proxyUser);
                    auth->setPassword(m_settings.proxyPassword);
                }
            });
}

SpcWebFetch::~SpcWebFetch()
{
    // Dropping the call here means no result is emitted for a fetch whose owner is gone.
    cancel();
}

void SpcWebFetch::cancel()
{
    // m_call is a QPointer, so a call already deleted reads as null; clearing it first makes
    // isRunning() false at once.
    if (BoundedReply *call = m_call) {
        m_call = nullptr;
        call->disconnect(this);
        call->deleteLater(); // aborts its reply
    }
}

void SpcWebFetch::start(const QString &ttt, const QString &section)
{
    // The old call is dropped before the new code and section are stored, so a late answer to it
    // cannot finish this fetch.
    cancel();
    m_ttt = ttt;
    m_section = section;
    m_proxyChallenges = 0;
    checkHost();
}

void SpcWebFetch::send(const QUrl &url, const QByteArray *body, int timeoutMs, Done done)
{
    QNetworkRequest request(url);
    // AlwaysNetwork skips the cache, so the host probe, the WSDL and the call are read fresh on
    // each fetch.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    keepToOrigin(request);
    if (body) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml; charset=utf-8"));
        // The SPC operation has no SOAP action; SOAP 1.1 still sends the header.
        request.setRawHeader("SOAPAction", "\"\"");
    }
    // With a body the SOAP envelope is posted; without one (host probe, WSDL) it is a plain GET.
    QNetworkReply *reply = body ? m_nam->post(request, *body) : m_nam->get(request);
    // The newest call becomes m_call; it is bounded by m_maxReplyBytes and by the step's time-out.
    auto *call = new BoundedReply(reply, m_maxReplyBytes, timeoutMs, this);
    m_call = call;
    connect(call, &BoundedReply::done, this, [this, call, done] {
        // m_call is cleared before done runs, so the next step's send() inside done sets it again
        // and isRunning() stays true across the chain; the check keeps a newer call from being
        // cleared.
        if (m_call == call)
            m_call = nullptr;
        // deleteLater keeps the call alive while done reads its status and body below.
        call->deleteLater();
        QString error = call->errorText();
        // A size failure replaces the reply's own error text, e.g. "the answer is larger than 32.0
        // MB" with the default ceiling.
        if (call->failure() == BoundedReply::Failure::TooLarge)
            error = QStringLiteral("the answer is larger than ") + megabytes(m_maxReplyBytes);
        done(*call, error);
    });
}

void SpcWebFetch::checkHost()
{
    const QUrl root(m_settings.host + QLatin1Char('/'));
    // A host setting that does not parse or has no host part ends as Unreachable without any
    // request.
    if (!root.isValid() || root.host().isEmpty()) {
        finish({SpcWebResult::Unreachable, {}, QStringLiteral("invalid service address: ") + m_settings.host});
        return;
    }
    // The probe is aborted as soon as the host answers, so its done handler always sees an error;
    // the shared flag, set by the metaDataChanged handler, tells success from failure.
    auto reached = std::make_shared<bool>(false);
    send(root, nullptr, m_connectTimeoutMs, [this, reached](const BoundedReply &, const QString &error) {
        if (!*reached) {
            finish({SpcWebResult::Unreachable, {}, error});
            return;
        }
        Q_EMIT waiting();
        fetchWsdl();
    });
    // send() has just stored the probe's call; it is read back to hook its reply. The connect
    // phase is bounded by m_connectTimeoutMs (1000 ms by default) until requestSent restarts the
    // timer with the client's time-out.
    BoundedReply *call = m_call;
    QNetworkReply *reply = call->reply();
    // Connected: the rest of the wait is the client's time-out.
    connect(reply, &QNetworkReply::requestSent, call, [this, call] { call->restartTimer(m_settings.timeoutMs); });
    // Any HTTP answer shows the host is there; its page is not needed.
    connect(reply, &QNetworkReply::metaDataChanged, call, [reply, call, reached] {
        // Any valid status, 404 or 500 as well, counts as reached.
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
            *reached = true;
            // Abort ends the call; done then runs with reached set, so waiting() and the WSDL
            // fetch follow.
            call->abortWith(QStringLiteral("reached"));
        }
    });
}

void SpcWebFetch::fetchWsdl()
{
    const QUrl wsdlUrl(m_settings.host + SpcWsdlPath);
    send(wsdlUrl, nullptr, m_settings.timeoutMs, [this, wsdlUrl](const BoundedReply &call, const QString &error) {
        if (!error.isEmpty()) {
            finish({SpcWebResult::Failed, {}, error});
            return;
        }
        try {
            // Only 200 is accepted; any other status, e.g. 404, becomes a Failed result saying
            // "HTTP status 404 from" and the WSDL address.
            const int status = call.status();
            if (status != 200)
                throw WebServiceError(QStringLiteral("HTTP status %1 from %2").arg(status).arg(wsdlUrl.toString()));
            // A WebServiceError thrown while reading the endpoint from the WSDL ends up in the
            // same catch.
            postCall(drugSpcEndpointFromWsdl(call.body(), wsdlUrl));
        } catch (const WebServiceError &e) {
            finish({SpcWebResult::Failed, {}, e.message()});
        }
    });
}

void SpcWebFetch::postCall(const QUrl &endpoint)
{
    // The endpoint is checked the same way as the host, but a bad one counts as Failed, not
    // Unreachable.
    if (!endpoint.isValid() || endpoint.host().isEmpty()) {
        finish({SpcWebResult::Failed, {}, QStringLiteral("invalid service address: ") + endpoint.toString()});
        return;
    }
    const QByteArray body =
        buildSoapEnvelope(drugSpcRequest(m_ttt, QStringLiteral("TTT"), m_section, QStringLiteral("HU")));
    send(endpoint, &body, m_settings.timeoutMs, [this, endpoint](BoundedReply &call, const QString &error) {
        // A SOAP fault comes with status 500 and is read like an answer.
        if (!error.isEmpty()
            && !(call.failure() == BoundedReply::Failure::Network
                 && call.networkError() == QNetworkReply::InternalServerError && !call.body().isEmpty())) {
            // Any other error, or a 500 with an empty body, ends the fetch as Failed.
            finish({SpcWebResult::Failed, {}, error});
            return;
        }
        // The answer is let go once read: the document is shown without it.
        SpcWebResult result;
        try {
            const QString text = drugSpcResult(soapPayload(call.takeBody(), call.status(), endpoint));
            // "NO_DATA" anywhere in the result text means no SPC for the code; any other text is a
            // document with its CDATA markers removed.
            if (text.contains(QLatin1String("NO_DATA")))
                result = {SpcWebResult::NoData, {}, {}};
            else
                result = {SpcWebResult::Document, stripCdataMarkers(text), {}};
        } catch (const WebServiceError &e) {
            // Errors from reading the SOAP payload or the result both become Failed with their
            // message.
            result = {SpcWebResult::Failed, {}, e.message()};
        }
        finish(result);
    });
}

void SpcWebFetch::finish(SpcWebResult result)
{
    // Each step hands its result to the viewer through this one emit.
    Q_EMIT finished(result);
}

} // namespace tavrex
