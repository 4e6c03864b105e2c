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

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024 * 1024), 'f', 1) + QStringLiteral(" MB");
}

} // namespace

SpcWebFetch::SpcWebFetch(const WebServiceSettings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_nam(std::make_unique<QNetworkAccessManager>())
    , m_timer(new QTimer(this))
{
    qRegisterMetaType<SpcWebResult>();
    m_timer->setSingleShot(true);
    m_nam->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    if (m_settings.useProxy)
        m_nam->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, m_settings.proxyServer,
                                      quint16(qBound(0, m_settings.proxyPort, 65535)), m_settings.proxyUser,
                                      m_settings.proxyPassword));
    // With the proxy setting on, the proxy's and the service's own challenge
    // are answered once each with the proxy credentials; without it no
    // credentials are sent at all.
    connect(m_nam.get(), &QNetworkAccessManager::proxyAuthenticationRequired, this,
            [this](const QNetworkProxy &, QAuthenticator *auth) {
                if (++m_proxyChallenges == 1 && m_settings.useProxy && !m_settings.proxyUser.isEmpty()) {
                    auth->setUser(m_settings.proxyUser);
                    auth->setPassword(m_settings.proxyPassword);
                }
            });
    connect(m_nam.get(), &QNetworkAccessManager::authenticationRequired, this,
            [this](QNetworkReply *, QAuthenticator *auth) {
                if (++m_serverChallenges == 1 && m_settings.useProxy && !m_settings.proxyUser.isEmpty()) {
                    auth->setUser(m_settings.proxyUser);
                    auth->setPassword(m_settings.proxyPassword);
                }
            });
}

SpcWebFetch::~SpcWebFetch()
{
    cancel();
}

void SpcWebFetch::cancel()
{
    m_timer->stop();
    m_timer->disconnect(this);
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void SpcWebFetch::start(const QString &ttt, const QString &section)
{
    cancel();
    m_ttt = ttt;
    m_section = section;
    m_proxyChallenges = 0;
    m_serverChallenges = 0;
    checkHost();
}

void SpcWebFetch::send(const QUrl &url, const QByteArray *body, int timeoutMs, Done done)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (body) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml; charset=utf-8"));
        // The SPC operation has no SOAP action; SOAP 1.1 still sends the header.
        request.setRawHeader("SOAPAction", "\"\"");
    }
    QNetworkReply *reply = body ? m_nam->post(request, *body) : m_nam->get(request);
    m_reply = reply;
    auto failure = std::make_shared<QString>();

    m_timer->disconnect(this);
    connect(m_timer, &QTimer::timeout, this, [this, reply, failure, url] {
        *failure = QStringLiteral("no answer from %1 within %2 s")
                       .arg(url.host())
                       .arg(m_timer->interval() / 1000.0, 0, 'f', 1);
        reply->abort();
    });
    m_timer->start(qMax(1, timeoutMs));

    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply, failure](qint64 received, qint64 total) {
        if (received > m_maxReplyBytes || total > m_maxReplyBytes) {
            *failure = QStringLiteral("the answer is larger than ") + megabytes(m_maxReplyBytes);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, failure, done] {
        m_timer->stop();
        m_timer->disconnect(this);
        if (m_reply == reply)
            m_reply = nullptr;
        reply->deleteLater();
        QString error = *failure;
        if (error.isEmpty() && reply->error() != QNetworkReply::NoError)
            error = reply->errorString();
        done(reply, error);
    });
}

void SpcWebFetch::checkHost()
{
    const QUrl root(m_settings.host + QLatin1Char('/'));
    if (!root.isValid() || root.host().isEmpty()) {
        finish({SpcWebResult::Unreachable, {}, QStringLiteral("invalid service address: ") + m_settings.host});
        return;
    }
    auto reached = std::make_shared<bool>(false);
    send(root, nullptr, m_connectTimeoutMs, [this, reached](QNetworkReply *, const QString &error) {
        if (!*reached) {
            finish({SpcWebResult::Unreachable, {}, error});
            return;
        }
        Q_EMIT waiting();
        fetchWsdl();
    });
    QNetworkReply *reply = m_reply;
    // Connected: the rest of the wait is the client's time-out.
    connect(reply, &QNetworkReply::requestSent, this, [this] { m_timer->start(qMax(1, m_settings.timeoutMs)); });
    // Any HTTP answer shows the host is there; its page is not needed.
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, reached] {
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
            *reached = true;
            reply->abort();
        }
    });
}

void SpcWebFetch::fetchWsdl()
{
    const QUrl wsdlUrl(m_settings.host + SpcWsdlPath);
    send(wsdlUrl, nullptr, m_settings.timeoutMs, [this, wsdlUrl](QNetworkReply *reply, const QString &error) {
        if (!error.isEmpty()) {
            finish({SpcWebResult::Failed, {}, error});
            return;
        }
        try {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (status != 200)
                throw WebServiceError(QStringLiteral("HTTP status %1 from %2").arg(status).arg(wsdlUrl.toString()));
            postCall(drugSpcEndpointFromWsdl(reply->readAll(), wsdlUrl));
        } catch (const WebServiceError &e) {
            finish({SpcWebResult::Failed, {}, e.message()});
        }
    });
}

void SpcWebFetch::postCall(const QUrl &endpoint)
{
    if (!endpoint.isValid() || endpoint.host().isEmpty()) {
        finish({SpcWebResult::Failed, {}, QStringLiteral("invalid service address: ") + endpoint.toString()});
        return;
    }
    const QByteArray body =
        buildSoapEnvelope(drugSpcRequest(m_ttt, QStringLiteral("TTT"), m_section, QStringLiteral("HU")));
    send(endpoint, &body, m_settings.timeoutMs, [this, endpoint](QNetworkReply *reply, const QString &error) {
        const QByteArray answer = reply->isOpen() ? reply->readAll() : QByteArray();
        // A SOAP fault comes with status 500 and is read like an answer.
        if (!error.isEmpty() && !(reply->error() == QNetworkReply::InternalServerError && !answer.isEmpty())) {
            finish({SpcWebResult::Failed, {}, error});
            return;
        }
        try {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QString text = drugSpcResult(soapPayload(answer, status, endpoint));
            if (text.contains(QLatin1String("NO_DATA")))
                finish({SpcWebResult::NoData, {}, {}});
            else
                finish({SpcWebResult::Document, stripCdataMarkers(text), {}});
        } catch (const WebServiceError &e) {
            finish({SpcWebResult::Failed, {}, e.message()});
        }
    });
}

void SpcWebFetch::finish(SpcWebResult result)
{
    m_timer->stop();
    Q_EMIT finished(result);
}

} // namespace tavrex
