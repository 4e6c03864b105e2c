#pragma once
// Client of the maker's three SOAP services: advert click reports, the
// offers client's software update, and SPC texts. Every call is synchronous
// for its caller (a local event loop runs while the request is on the wire,
// bounded by the time-out) and every failure raises WebServiceError, which
// the caller turns into its diary line.
#include "services/soapenvelope.h"

#include <QNetworkProxy>
#include <QString>
#include <QUrl>

#include <exception>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace tavrex {

// User settings of the service client ([userSettings] of the settings file).
inline constexpr QLatin1StringView WebServiceHostSetting{"WebServiceHost"};
inline constexpr QLatin1StringView WebServiceTimeoutSetting{"WebServiceTimeout"}; // seconds
inline constexpr QLatin1StringView WebServiceHostDefault{"https://ws.qmt.hu"};
inline constexpr int WebServiceTimeoutDefault = 15;
// An environment variable that stands in for WebServiceHost in one run
// (scripts/run points it at the sample SPC service); the stored setting
// is not touched.
inline constexpr const char *WebServiceHostEnvironment = "TAVREX_WEBSERVICE_HOST";

// Endpoints and message contracts.
inline constexpr QLatin1StringView AdvertEndpointPath{"/WZR_ws/cgi/Tavrex_adverts.exe/soap/Itavrex_adv"};
inline constexpr QLatin1StringView AdvertNamespace{"urn:tavrex_advIntf-Itavrex_adv"};
inline constexpr QLatin1StringView AdvertClickAction{"urn:tavrex_advIntf-Itavrex_adv#advClickStore"};
inline constexpr QLatin1StringView UpdateEndpointPath{"/obregistration/services/OBprocedures.OBproceduresHttpSoap11Endpoint"};
inline constexpr QLatin1StringView UpdateNamespace{"http://ob"};
inline constexpr QLatin1StringView UpdateTypesNamespace{"http://ob/xsd"};
inline constexpr QLatin1StringView UpdateAction{"urn:getOrbalinkClientSoftwareUpdate"};
inline constexpr QLatin1StringView SpcWsdlPath{"/qmt_ws/wsdl/DrugSPC.wsdl"};
inline constexpr QLatin1StringView SpcServiceName{"DrugSPCService"};
inline constexpr QLatin1StringView SpcNamespace{"http://qmt"};

class WebServiceError : public std::exception {
public:
    explicit WebServiceError(const QString &message);
    QString message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

struct WebServiceSettings {
    QString host = QString(WebServiceHostDefault); // scheme://host[:port], no path
    int timeoutMs = WebServiceTimeoutDefault * 1000;
    // Largest answer read; a longer one is cut off while it arrives and the
    // call fails. The largest real answers (SPC sections) stay far below.
    qint64 maxAnswerBytes = 16 << 20;
    bool useProxy = false;
    QString proxyServer;
    int proxyPort = 0;
    QString proxyUser;
    QString proxyPassword; // handed to the network layer only

    // From the user settings (the proxy password from the secret store);
    // the host from WebServiceHostEnvironment when that is set.
    static WebServiceSettings fromUserSettings();
};

// True when proxy is the one the settings name (UseProxy on, the same host
// and port) and there are credentials for it: only that proxy gets them.
bool isConfiguredProxy(const WebServiceSettings &settings, const QNetworkProxy &proxy);

// Answer of the software update service.
struct OBCSUresponse {
    QString availableVersion; // yyyy.mm.dd
    QString url;              // the update ZIP
};

// The markup of an SPC answer without a "<![CDATA[" ... "]]>" wrapping.
QString unwrapCdata(const QString &text);

// The pieces of a SOAP exchange that the synchronous client and the SPC
// viewer's own asynchronous call share. Each raises WebServiceError.
//
// The payload of an answer: a fault, a status other than 200 or a body that
// is no SOAP envelope raises.
XmlElement soapPayload(const QByteArray &answer, int status, const QUrl &url);
// The address of the SPC service (DrugSPCService) named by its WSDL.
QUrl drugSpcEndpointFromWsdl(const QByteArray &wsdl, const QUrl &wsdlUrl);
// The getXMLDrugSPC request.
SoapRequest drugSpcRequest(const QString &drugId, const QString &drugCodeBase, const QString &sectionId,
                           const QString &languageCode);
// The string getXMLDrugSPC returned, as it stands.
QString drugSpcResult(const XmlElement &payload);

class WebServices {
public:
    explicit WebServices(const WebServiceSettings &settings = WebServiceSettings::fromUserSettings());
    ~WebServices();
    WebServices(const WebServices &) = delete;
    WebServices &operator=(const WebServices &) = delete;

    const WebServiceSettings &settings() const { return m_settings; }

    // Itavrex_adv, RPC style; no result.
    void advClickStore(const QString &link, const QString &sn);
    // OBproceduresPortType, document style.
    OBCSUresponse getOrbalinkClientSoftwareUpdate(const QString &clientType, const QString &operatingSystem);
    // DrugSPC, document style; the address comes from the service's WSDL.
    // Empty optional when the service has no text for the section ("NO_DATA").
    std::optional<QString> getXMLDrugSPC(const QString &drugId, const QString &drugCodeBase,
                                         const QString &sectionId, const QString &languageCode);

    // The SPC service's address read from its WSDL (fetched once per client).
    // Only an address on the configured host, with its scheme and port, is
    // taken; any other raises.
    QUrl drugSpcEndpoint();

    // Proxy the update and SPC calls use when UseProxy is on.
    QNetworkProxy explicitProxy() const;

private:
    enum class ProxyMode {
        // The process-wide proxy; the proxy credentials answer a proxy's challenge.
        Ambient,
        // ProxyServer:ProxyPort with the proxy credentials (when UseProxy is on).
        Explicit,
    };
    QByteArray exchange(const QUrl &url, const QByteArray *body, const std::optional<QString> &soapAction,
                        ProxyMode mode, int *status);
    XmlElement call(const QUrl &url, const SoapRequest &request, const std::optional<QString> &soapAction,
                    ProxyMode mode);
    QUrl serviceUrl(QLatin1StringView path) const;

    WebServiceSettings m_settings;
    std::unique_ptr<QNetworkAccessManager> m_nam;
    std::optional<QUrl> m_spcEndpoint;
};

// The click report of a window banner: advClickStore(link, stampNumber).
// A failure is written to the diary as "error.PostData > " + message.
void reportAdvertClick(const QString &link, const QString &stampNumber,
                       const WebServiceSettings &settings = WebServiceSettings::fromUserSettings());

} // namespace tavrex
