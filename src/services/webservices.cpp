/*
 * Implements a blocking SOAP client over a Qt network manager.
 * WebServiceSettings::fromUserSettings gathers the host, time-out and proxy fields. Each public
 * call builds a SoapRequest, and call() turns it into an envelope and hands it to exchange().
 * exchange() picks the proxy for the call, answers a proxy challenge, waits on a BoundedReply and
 * raises WebServiceError on failure. soapPayload then checks the answer. The SPC address is read
 * once from the service's WSDL and cached in m_spcEndpoint; reportAdvertClick is the one entry
 * point that writes errors to the diary instead of raising.
 */
#include "services/webservices.h"

#include "core/diary.h"
#include "core/settingkeys.h"
#include "core/settings.h"
#include "services/boundedreply.h"

#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace tavrex {

// The UTF-8 copy lives as long as the exception, so the pointer what() returns stays valid after
// the constructor's argument is gone.
WebServiceError::WebServiceError(const QString &message)
    : m_message(message)
    , m_utf8(message.toUtf8())
{
}

WebServiceSettings WebServiceSettings::fromUserSettings()
{
    namespace k = settingkeys;
    WebServiceSettings s;
    // The environment variable wins over the stored setting, and only the stored setting falls
    // back to the default text.
    QString host = qEnvironmentVariable(WebServiceHostEnvironment).trimmed();
    if (host.isEmpty())
        host = readUserString(WebServiceHostSetting, QString(WebServiceHostDefault)).trimmed();
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    s.host = host.isEmpty() ? QString(WebServiceHostDefault) : host;
    const int seconds = readUserInt(WebServiceTimeoutSetting, WebServiceTimeoutDefault);
    // A zero or negative setting falls back to the default. For example, 0 gives 15 * 1000 = 15000
    // ms, and 30 gives 30000 ms.
    s.timeoutMs = (seconds > 0 ? seconds : WebServiceTimeoutDefault) * 1000;
    s.useProxy = readUserBool(k::UseProxy, k::UseProxyDefault);
    // With UseProxy off, the proxy fields keep their empty and zero defaults.
    if (s.useProxy) {
        s.proxyServer = readUserString(k::ProxyServer).trimmed();
        s.proxyPort = readUserInt(k::ProxyPort, k::ProxyPortDefault);
        s.proxyUser = readUserString(k::ProxyUser);
        s.proxyPassword = readUserString(k::ProxyPassw);
    }
    return s;
}

// Only a text wrapped in both markers after trimming is unwrapped. Otherwise the untrimmed input
// comes back unchanged, so "<![CDATA[x" stays as it is. The size test keeps the length given to
// mid() non-negative.
QString unwrapCdata(const QString &text)
{
    QString t = text.trimmed();
    static const QLatin1StringView open("<![CDATA[");
    static const QLatin1StringView close("]]>");
    if (t.startsWith(open) && t.endsWith(close) && t.size() >= open.size() + close.size())
        return t.mid(open.size(), t.size() - open.size() - close.size());
    return text;
}

namespace {

// Same scheme, host and port (the scheme's default when none is written).
bool sameService(const QUrl &a, const QUrl &b)
{
    const int defaultPort = a.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    return a.isValid() && a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(defaultPort) == b.port(defaultPort)
           && a.userInfo().isEmpty();
}

} // namespace

bool isConfiguredProxy(const WebServiceSettings &settings, const QNetworkProxy &proxy)
{
    // The port is clamped the same way as in explicitProxy, so the proxy built there compares
    // equal. A stored port of 70000 matches 65535.
    return settings.useProxy && !settings.proxyUser.isEmpty() && !settings.proxyServer.isEmpty()
           && proxy.hostName().compare(settings.proxyServer, Qt::CaseInsensitive) == 0
           && proxy.port() == quint16(qBound(0, settings.proxyPort, 65535));
}

WebServices::WebServices(const WebServiceSettings &settings)
    : m_settings(settings)
    , m_nam(std::make_unique<QNetworkAccessManager>())
{
    // Never follow a redirect silently: a SOAP post must reach its endpoint.
    m_nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

WebServices::~WebServices() = default;

QUrl WebServices::serviceUrl(QLatin1StringView path) const
{
    // This is plain text concatenation, so the host must carry no path and the constants begin
    // with "/".
    return QUrl(m_settings.host + path);
}

QNetworkProxy WebServices::explicitProxy() const
{
    return QNetworkProxy(QNetworkProxy::HttpProxy, m_settings.proxyServer, quint16(qBound(0, m_settings.proxyPort, 65535)),
                         m_settings.proxyUser, m_settings.proxyPassword);
}

QByteArray WebServices::exchange(const QUrl &url, const QByteArray *body, const std::optional<QString> &soapAction,
                                 ProxyMode mode, int *status)
{
    // A bad address raises before anything goes on the wire.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        throw WebServiceError(QStringLiteral("invalid service address: ") + url.toString());

    // Explicit mode with UseProxy off falls back to the process-wide proxy. Ambient always resets
    // whatever an earlier Explicit call left on the manager.
    if (m_settings.useProxy && mode == ProxyMode::Explicit)
        m_nam->setProxy(explicitProxy());
    else
        m_nam->setProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));

    QNetworkRequest request(url);
    // This forces a network round trip, so no cached answer is returned.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Without a body the request is a GET, which is how the WSDL is fetched, and it carries no
    // SOAP headers.
    if (body) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml; charset=utf-8"));
        // SOAP 1.1 always carries the header; an operation without an action sends "".
        request.setRawHeader("SOAPAction", '"' + soapAction.value_or(QString()).toUtf8() + '"');
    }

    keepToOrigin(request);

    // The proxy credentials answer the configured proxy's challenge once; a
    // second challenge means they were refused and the call fails. A server's
    // own challenge gets nothing.
    int proxyChallenges = 0;
    // The handler captures the local counter by reference. It is disconnected right after wait(),
    // so it does not outlive this call.
    const QMetaObject::Connection authConnection = QObject::connect(
        m_nam.get(), &QNetworkAccessManager::proxyAuthenticationRequired,
        [this, &proxyChallenges](const QNetworkProxy &proxy, QAuthenticator *auth) {
            // The counter counts every challenge, including one from a proxy that is not the
            // configured one.
            if (++proxyChallenges == 1 && isConfiguredProxy(m_settings, proxy)) {
                auth->setUser(m_settings.proxyUser);
                auth->setPassword(m_settings.proxyPassword);
            }
        });

    // BoundedReply caps both the answer size and the wait at the configured limits.
    BoundedReply call(body ? m_nam->post(request, *body) : m_nam->get(request), m_settings.maxAnswerBytes,
                      m_settings.timeoutMs);
    call.wait();
    QObject::disconnect(authConnection);

    *status = call.status();
    const QByteArray &data = call.body();
    // A SOAP fault comes with status 500: the caller reads the fault.
    if (call.failure() != BoundedReply::Failure::None
        && !(call.failure() == BoundedReply::Failure::Network
             && call.networkError() == QNetworkReply::InternalServerError && !data.isEmpty()))
        throw WebServiceError(call.errorText());
    return data;
}

XmlElement soapPayload(const QByteArray &answer, int status, const QUrl &url)
{
    // The fault is checked first, so a 500 answer carrying a fault reports the fault's string (or
    // its code when the string is empty) rather than the HTTP status.
    const SoapResponse response = parseSoapEnvelope(answer);
    if (response.fault)
        throw WebServiceError(response.faultString.isEmpty() ? response.faultCode : response.faultString);
    if (status != 200)
        throw WebServiceError(QStringLiteral("HTTP status %1 from %2").arg(status).arg(url.toString()));
    if (!response.valid)
        throw WebServiceError(QStringLiteral("invalid SOAP response: ") + response.parseError);
    return response.payload;
}

XmlElement WebServices::call(const QUrl &url, const SoapRequest &request, const std::optional<QString> &soapAction,
                             ProxyMode mode)
{
    // The SOAPAction header always goes out; a nullopt action sends "".
    const QByteArray body = buildSoapEnvelope(request);
    int status = 0;
    const QByteArray answer = exchange(url, &body, soapAction, mode, &status);
    return soapPayload(answer, status, url);
}

void WebServices::advClickStore(const QString &link, const QString &sn)
{
    SoapRequest r;
    r.ns = AdvertNamespace;
    r.operation = QStringLiteral("advClickStore");
    r.style = SoapStyle::Rpc;
    r.params = {{QStringLiteral("link"), link}, {QStringLiteral("sn"), sn}};
    // The click report uses the process-wide proxy. Only the answer element's name is checked,
    // since the operation has no result.
    const XmlElement payload = call(serviceUrl(AdvertEndpointPath), r, QString(AdvertClickAction), ProxyMode::Ambient);
    if (payload.name != QLatin1String("advClickStoreResponse"))
        throw WebServiceError(QStringLiteral("unexpected answer element: ") + payload.name);
}

OBCSUresponse WebServices::getOrbalinkClientSoftwareUpdate(const QString &clientType, const QString &operatingSystem)
{
    SoapRequest r;
    r.ns = UpdateNamespace;
    r.operation = QStringLiteral("getOrbalinkClientSoftwareUpdate");
    r.style = SoapStyle::Document;
    r.params = {{QStringLiteral("clientType"), clientType}, {QStringLiteral("operatingSystem"), operatingSystem}};
    // The update service goes through the configured proxy. A missing availableVersion or url
    // child leaves that field empty rather than raising.
    const XmlElement payload = call(serviceUrl(UpdateEndpointPath), r, QString(UpdateAction), ProxyMode::Explicit);
    if (payload.name != QLatin1String("getOrbalinkClientSoftwareUpdateResponse"))
        throw WebServiceError(QStringLiteral("unexpected answer element: ") + payload.name);
    const XmlElement *ret = payload.child(u"return");
    if (!ret)
        throw WebServiceError(QStringLiteral("the answer holds no OBCSUresponse"));
    OBCSUresponse out;
    if (const XmlElement *v = ret->child(u"availableVersion"))
        out.availableVersion = v->text.trimmed();
    if (const XmlElement *u = ret->child(u"url"))
        out.url = u->text.trimmed();
    return out;
}

// Only the root's direct children are searched. The first matching service's first port with a
// non-empty location wins, and a relative location is resolved against the WSDL's own URL.
QUrl drugSpcEndpointFromWsdl(const QByteArray &wsdl, const QUrl &wsdlUrl)
{
    XmlElement root;
    QString error;
    if (!parseXmlDocument(wsdl, root, &error))
        throw WebServiceError(QStringLiteral("invalid WSDL: ") + error);
    for (const XmlElement &service : root.children) {
        if (service.name != QLatin1String("service") || service.attribute(u"name") != SpcServiceName)
            continue;
        for (const XmlElement &port : service.children) {
            if (port.name != QLatin1String("port"))
                continue;
            const XmlElement *address = port.child(u"address");
            const QString location = address ? address->attribute(u"location").trimmed() : QString();
            if (location.isEmpty())
                continue;
            const QUrl endpoint = wsdlUrl.resolved(QUrl(location));
            // The WSDL is an answer from the network like any other: it may
            // not move the call to another host or to a weaker scheme.
            if (!sameService(endpoint, wsdlUrl))
                throw WebServiceError(QStringLiteral("the WSDL names an address outside the service host: ")
                                      + endpoint.toString(QUrl::RemoveUserInfo));
            return endpoint;
        }
    }
    throw WebServiceError(QStringLiteral("the WSDL names no address for ") + SpcServiceName);
}

SoapRequest drugSpcRequest(const QString &drugId, const QString &drugCodeBase, const QString &sectionId,
                           const QString &languageCode)
{
    SoapRequest r;
    r.ns = SpcNamespace;
    r.operation = QStringLiteral("getXMLDrugSPC");
    r.style = SoapStyle::Document;
    r.params = {{QStringLiteral("DrugId"), drugId},
                {QStringLiteral("DrugCodeBase"), drugCodeBase},
                {QStringLiteral("SectionId"), sectionId},
                {QStringLiteral("LanguageCode"), languageCode}};
    return r;
}

QString drugSpcResult(const XmlElement &payload)
{
    if (payload.name != QLatin1String("getXMLDrugSPCResponse"))
        throw WebServiceError(QStringLiteral("unexpected answer element: ") + payload.name);
    // The string is the response's only part, whatever its element is called.
    return payload.children.isEmpty() ? payload.text : payload.children.first().text;
}

QUrl WebServices::drugSpcEndpoint()
{
    // The cache is per client object. A failed fetch stores nothing, so the next call fetches the
    // WSDL again.
    if (m_spcEndpoint)
        return *m_spcEndpoint;
    const QUrl wsdlUrl = serviceUrl(SpcWsdlPath);
    int status = 0;
    const QByteArray wsdl = exchange(wsdlUrl, nullptr, std::nullopt, ProxyMode::Explicit, &status);
    // exchange() raises on network failures only, so a non-200 WSDL answer is rejected here.
    if (status != 200)
        throw WebServiceError(QStringLiteral("HTTP status %1 from %2").arg(status).arg(wsdlUrl.toString()));
    m_spcEndpoint = drugSpcEndpointFromWsdl(wsdl, wsdlUrl);
    return *m_spcEndpoint;
}

std::optional<QString> WebServices::getXMLDrugSPC(const QString &drugId, const QString &drugCodeBase,
                                                  const QString &sectionId, const QString &languageCode)
{
    const SoapRequest r = drugSpcRequest(drugId, drugCodeBase, sectionId, languageCode);
    const QString text = drugSpcResult(call(drugSpcEndpoint(), r, std::nullopt, ProxyMode::Explicit));
    // "NO_DATA" anywhere in the text, not only as the whole text, counts as no data.
    if (text.contains(QLatin1String("NO_DATA")))
        return std::nullopt;
    return unwrapCdata(text);
}

void reportAdvertClick(const QString &link, const QString &stampNumber, const WebServiceSettings &settings)
{
    try {
        // A fresh client is built for each report. Errors derived from std::exception end up in
        // the diary and do not reach the caller.
        WebServices services(settings);
        services.advClickStore(link, stampNumber);
    } catch (const WebServiceError &e) {
        writeDiaryError(QStringLiteral("PostData"), e.message());
    } catch (const std::exception &e) {
        writeDiaryError(QStringLiteral("PostData"), QString::fromUtf8(e.what()));
    }
}

} // namespace tavrex
