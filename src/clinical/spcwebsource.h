#pragma once
// The SPC web source: one getXMLDrugSPC call of the maker's SPC service,
// made without blocking the caller's thread. First the service host is
// checked (its root page, 1 s to connect), then waiting() is announced, the
// service's WSDL gives the endpoint and the call is posted; every request
// has the client's time-out and a ceiling on the answer's size. finished()
// comes exactly once per start().
#include "services/boundedreply.h"
#include "services/webservices.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace tavrex {

struct SpcWebResult {
    enum Kind {
        Unreachable, // the service host did not answer ("nonetSPC.htm")
        NoData,      // the service has no SPC for the code ("unknownSPC.htm")
        Failed,      // the call failed ("noreplySPC.htm")
        Document,    // text holds the answer without CDATA markers
    };
    Kind kind = Failed;
    QString text;
    QString message; // why it did not work, for the diary
};

class SpcWebFetch : public QObject {
    Q_OBJECT
public:
    static constexpr int ConnectTimeoutMs = 1000;
    static constexpr qint64 DefaultMaxReplyBytes = 32 * 1024 * 1024;

    explicit SpcWebFetch(const WebServiceSettings &settings = WebServiceSettings::fromUserSettings(),
                         QObject *parent = nullptr);
    ~SpcWebFetch() override;

    void setMaxReplyBytes(qint64 bytes) { m_maxReplyBytes = bytes; }
    void setConnectTimeoutMs(int ms) { m_connectTimeoutMs = ms; }

    // Asks for section of the SPC of a TTT code (DrugCodeBase "TTT",
    // LanguageCode "HU"). A call still running is dropped.
    void start(const QString &ttt, const QString &section);
    // Drops the running call without a result.
    void cancel();
    bool isRunning() const { return bool(m_call); }

Q_SIGNALS:
    void waiting();
    void finished(const tavrex::SpcWebResult &result);

private:
    using Done = std::function<void(BoundedReply &call, const QString &error)>;
    void send(const QUrl &url, const QByteArray *body, int timeoutMs, Done done);
    void checkHost();
    void fetchWsdl();
    void postCall(const QUrl &endpoint);
    void finish(SpcWebResult result);

    WebServiceSettings m_settings;
    std::unique_ptr<QNetworkAccessManager> m_nam;
    QPointer<BoundedReply> m_call;
    qint64 m_maxReplyBytes = DefaultMaxReplyBytes;
    int m_connectTimeoutMs = ConnectTimeoutMs;
    QString m_ttt;
    QString m_section;
    int m_proxyChallenges = 0;
};

} // namespace tavrex

Q_DECLARE_METATYPE(tavrex::SpcWebResult)
