// The three SOAP services against a small HTTP/1.1 server on 127.0.0.1 and,
// where the settings ask for one, a small HTTP proxy in between.
#include "core/appdirs.h"
#include "core/diary.h"
#include "clinical/spcwebsource.h"
#include "services/soapenvelope.h"
#include "services/webservices.h"
#include "support/httptestserver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>

using namespace tavrex;
using namespace tavrex::test;

namespace {

// A forwarding HTTP proxy that asks for basic credentials.
class TestProxy : public QTcpServer {
public:
    QByteArray user, password;
    QList<HttpRequest> seen;
    int forwarded = 0;

    TestProxy(const QByteArray &u, const QByteArray &p)
        : user(u)
        , password(p)
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                auto *buffer = new QByteArray;
                connect(s, &QObject::destroyed, [buffer] { delete buffer; });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                    *buffer += s->readAll();
                    HttpRequest r;
                    if (takeRequest(*buffer, r))
                        handle(s, r);
                });
            }
        });
    }

    void handle(QTcpSocket *client, const HttpRequest &r)
    {
        seen.append(r);
        const QByteArray expected = "Basic " + (user + ':' + password).toBase64();
        if (r.headers.value("proxy-authorization") != expected) {
            writeResponse(client, {407, "denied", {{"Proxy-Authenticate", "Basic realm=\"test\""}}});
            return;
        }
        const QUrl target(QString::fromLatin1(r.target));
        auto *upstream = new QTcpSocket(client);
        QByteArray out = r.method + ' ' + target.path(QUrl::FullyEncoded).toLatin1() + " HTTP/1.1\r\n";
        for (auto it = r.headers.cbegin(); it != r.headers.cend(); ++it)
            if (!it.key().startsWith("proxy-") && it.key() != "connection")
                out += it.key() + ": " + it.value() + "\r\n";
        out += "Connection: close\r\n\r\n" + r.body;
        auto *answer = new QByteArray;
        connect(upstream, &QObject::destroyed, [answer] { delete answer; });
        connect(upstream, &QTcpSocket::connected, upstream, [upstream, out] { upstream->write(out); });
        connect(upstream, &QTcpSocket::readyRead, upstream, [upstream, answer] { *answer += upstream->readAll(); });
        connect(upstream, &QTcpSocket::disconnected, upstream, [this, client, answer] {
            ++forwarded;
            client->write(*answer);
            client->disconnectFromHost();
        });
        upstream->connectToHost(QHostAddress::LocalHost, quint16(target.port()));
    }
    QString host() const { return QStringLiteral("127.0.0.1"); }
};

// A throw-away self-signed certificate for 127.0.0.1, made for this test only.
const char testCertificate[] =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIDHDCCAgSgAwIBAgIUK6ZkdAck1oxaQxWEIMoF2vs8Av4wDQYJKoZIhvcNAQEL\n"
    "BQAwFDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxNDA2MDQ0N1oYDzIxMjYx\n"
    "MTIwMDYwNDQ3WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwggEiMA0GCSqGSIb3DQEB\n"
    "AQUAA4IBDwAwggEKAoIBAQCxCZ/naR6NKi4BNvSlliaO0/n1VVJGNxGg3oZ1QHlA\n"
    "/6RPj4h8yTQ+aCq1PG2W7bIVpnPpf8wTm0oXDaJTcj/BJ+XvUv20DtcYfLnl65Y9\n"
    "WHXCqTzAfr/bVazbsCG61C5Iw49scb3j18OoFTw85GsMPETUIb8OokIlhM79pAbY\n"
    "J6x+WUeNP7xTKleW9XWbxbqqJdFV72uqzGxeurTvepUaTS4L1Svqb/h7wAN3ig5W\n"
    "CykqpsSF4PADiEQ/ZZkACB6IA3kR+z80vaMI5fbqd7syqhW8lpGzp9+54/7KcfLi\n"
    "j9Xz3OeXY73EJbkyXm8sFghAqElTve4I+POvPJAkudkdAgMBAAGjZDBiMB0GA1Ud\n"
    "DgQWBBQHWOp6aiQZgv9MSQRwHjDr3HVUWzAfBgNVHSMEGDAWgBQHWOp6aiQZgv9M\n"
    "SQRwHjDr3HVUWzAPBgNVHRMBAf8EBTADAQH/MA8GA1UdEQQIMAaHBH8AAAEwDQYJ\n"
    "KoZIhvcNAQELBQADggEBABVclMleuEXpxjWs3CKYm63Dc8QuRC7SDI02Q2ndJVtz\n"
    "X2+FuoYKTiIm8327btj6BlM+a8EgGwG1nRWS0Qe8eU5HMJjonsA/nWia9alqDQ2r\n"
    "BLIQbpkffH54BLpMI2eiQMwehFg1NDk3lOeEQBA7LiqKfrC0007bN8//jJGYP4ww\n"
    "i0t2ecydx3JzWIFPB6gvdLzrNLUviTCW0jx77f3tE4bYiuoZpyhKo+TTGuNJqvO3\n"
    "sYunIxm6Rqr4rTZmp7vBb0623IuhNNr3njkqJlZ3OaDaoe0DcvdW8oUNeN3GFowX\n"
    "kRHFEQKGKuTCecG5w7hG9iHwsjN+HNeNPuyzx3AssyE=\n"
    "-----END CERTIFICATE-----\n";
const char testKey[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIIEvwIBADANBgkqhkiG9w0BAQEFAASCBKkwggSlAgEAAoIBAQCxCZ/naR6NKi4B\n"
    "NvSlliaO0/n1VVJGNxGg3oZ1QHlA/6RPj4h8yTQ+aCq1PG2W7bIVpnPpf8wTm0oX\n"
    "DaJTcj/BJ+XvUv20DtcYfLnl65Y9WHXCqTzAfr/bVazbsCG61C5Iw49scb3j18Oo\n"
    "FTw85GsMPETUIb8OokIlhM79pAbYJ6x+WUeNP7xTKleW9XWbxbqqJdFV72uqzGxe\n"
    "urTvepUaTS4L1Svqb/h7wAN3ig5WCykqpsSF4PADiEQ/ZZkACB6IA3kR+z80vaMI\n"
    "5fbqd7syqhW8lpGzp9+54/7KcfLij9Xz3OeXY73EJbkyXm8sFghAqElTve4I+POv\n"
    "PJAkudkdAgMBAAECggEAIYVaAp4Ty9TVuyMltYi1qkuWw44xMtxQeS5JNUBM9TKy\n"
    "cOITjNUoEDz3ATP86Bv/oTvQLMEm6ft4Tt8lAjnaun8MeYE0SniY36kWJeOyodDz\n"
    "EzWqLCSTvTr+rOYvrMlqLhrhOD5dHxwGjvfeXQU/A6URvzzYiTPN5H6+FqaNKTYg\n"
    "PvHQQPb+lcmeaZzF9Fs4oPffAKRJhKJh36HGdjDmVgPazwvYlI+iMY66Rt4jRNhl\n"
    "qmey2nEEbosxrGEqAkLHZqePEFflrNXpTgXrUve+I/7LdQ++w+tEerm/wKR5XS93\n"
    "M9vnnKMdwDy7GoozccM0s3OPvATtbkRX2i4AW6TUPQKBgQD5g2Er+IGwJFGht+WJ\n"
    "RkadC2kWTINWsXIn949zO18kfHJftyei5r9PvsB1vevA5ATYIJJIugxM5gRq7dwj\n"
    "C09bgS5y+a1FjTk60k79Ho0Aq2kd2xrZBVupjROUaiWtXALnXud2SPgCezUHp0AT\n"
    "YLfShz0oTGXMHdVSpRe57FvBqwKBgQC1o+NO9GuJP2iKO9US/gVbTOhX6zawDYKm\n"
    "j6cTvXyJC2WmmVzmRmygNszuOIbX2otJyBjfWsekjD62cRAwQia1AoVwN/kFDDjA\n"
    "14Vu1XzpcmCbDEQgapa4OlfCpQh1xBgIhyeq2nbSlvlpvqrJ4Lo7R+fgPOg+5mDW\n"
    "HD1VmSkYVwKBgQCjjNiPB++KU+QmSvJsTuJOYoJZmYGlu96GECG5eLteoSwfTWDv\n"
    "yKyySujAxOLZpxz9xivc/AbACS3wIUXgurMj2cNmnf5TzsQqqFwaUoI+ZB0c8tfg\n"
    "VUDGHLEu4X0c62kD3BOAV0gp6DTUdW7sxML5fqg52AoKB6wi5hBtUF68zQKBgQCX\n"
    "DlJtSOtdWnQv8Y5DmykNQqo+44e5ZaLvrau+yOiWd/nzULtnbc3Md4Z53lyVilQn\n"
    "6dZ1eWNqPo+w3doeqATUp+Ic7w+S2RUhmpqHD9gvtEUO7GaDpuDtGOf/IYwllAyA\n"
    "mxWsCr6iZ5fIDx6tgMyfnC8D1uM13BVQOm/vjc4VRQKBgQCtnX8guJ87RFZW5IV8\n"
    "dmLIFjEGDHgoisMLG38NueBUbrmrijO+5IG/zO9FsslgCYMpX5Rh6SmiFUoBqHsD\n"
    "xLpyFTp7t2W08lY51MQnO0iubp9CkB2vjjtf8gLEFcxgcMm3g++zToLyQ4IUaGPh\n"
    "vQRedr9dEzmdsytUkyXnhdePvw==\n"
    "-----END PRIVATE KEY-----\n";

// The same server over TLS.
class TlsTestServer : public QSslServer {
public:
    QList<HttpRequest> requests;
    QByteArray answer;

    TlsTestServer()
    {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(QSslCertificate(QByteArray(testCertificate)));
        config.setPrivateKey(QSslKey(QByteArray(testKey), QSsl::Rsa));
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        setSslConfiguration(config);
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *s = nextPendingConnection())
                serveRequests(s, [this](QTcpSocket *socket, const HttpRequest &r) {
                    requests.append(r);
                    writeResponse(socket, {200, answer, {}});
                });
        });
    }
    QString base() const { return QStringLiteral("https://127.0.0.1:%1").arg(serverPort()); }
};

QByteArray fault(const QByteArray &text)
{
    return envelope("<soapenv:Fault><faultcode>soapenv:Server</faultcode><faultstring>" + text
                    + "</faultstring></soapenv:Fault>");
}

const QByteArray advertAnswer = envelope(
    "<NS1:advClickStoreResponse xmlns:NS1=\"urn:tavrex_advIntf-Itavrex_adv\"/>");

const QByteArray updateAnswer = envelope(
    "<ns:getOrbalinkClientSoftwareUpdateResponse xmlns:ns=\"http://ob\">"
    "<ns:return xmlns:ax21=\"http://ob/xsd\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xsi:type=\"ax21:OBCSUresponse\"><ax21:availableVersion>2026.11.30</ax21:availableVersion>"
    "<ax21:url>https://example.org/obclient.zip</ax21:url></ns:return>"
    "</ns:getOrbalinkClientSoftwareUpdateResponse>");

QByteArray spcAnswer(const QByteArray &inner)
{
    return envelope("<ns1:getXMLDrugSPCResponse xmlns:ns1=\"http://qmt\"><ns1:return>" + inner
                    + "</ns1:return></ns1:getXMLDrugSPCResponse>");
}

QByteArray wsdlFor(const QString &address)
{
    return "<?xml version=\"1.0\"?><definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" "
           "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" targetNamespace=\"http://qmt\">"
           "<service name=\"OtherService\"><port name=\"x\"><soap:address location=\"http://wrong.invalid/\"/></port></service>"
           "<service name=\"DrugSPCService\"><port name=\"DrugSPCPort\" binding=\"tns:DrugSPCBinding\">"
           "<soap:address location=\""
        + address.toUtf8() + "\"/></port></service></definitions>";
}

// The request's body element with its parts, checked against the envelope rules.
XmlElement operationOf(const HttpRequest &r)
{
    XmlElement root;
    EXPECT_TRUE(parseXmlDocument(r.body, root));
    EXPECT_EQ(root.name, "Envelope");
    EXPECT_EQ(root.ns, QString(SoapEnvelopeNs));
    const XmlElement *body = root.child(u"Body");
    EXPECT_TRUE(body && body->children.size() == 1);
    if (!body || body->children.isEmpty())
        return {};
    return body->children.first();
}

WebServiceSettings settingsFor(const TestServer &server)
{
    WebServiceSettings s;
    s.host = server.base();
    s.timeoutMs = 10000;
    return s;
}

QString diaryText()
{
    QFile f(diaryFileFor(QDateTime::currentDateTime()));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(WebServices, AdvClickStoreSendsAnRpcEnvelope)
{
    TestServer server;
    server.handler = [](const HttpRequest &) { return HttpResponse{200, advertAnswer, {}}; };
    WebServices ws(settingsFor(server));
    ws.advClickStore(QStringLiteral("https://example.org/ad?x=1&y=<2>"), QStringLiteral("12345"));

    ASSERT_EQ(server.requests.size(), 1);
    const HttpRequest &r = server.requests.first();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/WZR_ws/cgi/Tavrex_adverts.exe/soap/Itavrex_adv");
    EXPECT_EQ(r.headers.value("soapaction"), "\"urn:tavrex_advIntf-Itavrex_adv#advClickStore\"");
    EXPECT_TRUE(r.headers.value("content-type").startsWith("text/xml"));
    XmlElement root;
    ASSERT_TRUE(parseXmlDocument(r.body, root));
    EXPECT_EQ(root.attribute(u"encodingStyle"), "http://schemas.xmlsoap.org/soap/encoding/");
    const XmlElement op = operationOf(r);
    EXPECT_EQ(op.name, "advClickStore");
    EXPECT_EQ(op.ns, "urn:tavrex_advIntf-Itavrex_adv");
    ASSERT_EQ(op.children.size(), 2);
    EXPECT_EQ(op.children[0].name, "link");
    EXPECT_EQ(op.children[0].ns, ""); // RPC parts are unqualified
    EXPECT_EQ(op.children[0].text, "https://example.org/ad?x=1&y=<2>");
    EXPECT_EQ(op.children[0].attribute(u"type"), "xsd:string");
    EXPECT_EQ(op.children[1].name, "sn");
    EXPECT_EQ(op.children[1].text, "12345");
}

TEST(WebServices, FaultsAndBrokenAnswersRaise)
{
    struct Case {
        const char *name;
        HttpResponse response;
        QString expected; // part of the message
    };
    const QList<Case> cases = {
        {"soap fault", {500, fault("advert unknown"), {}}, QStringLiteral("advert unknown")},
        {"not found", {404, "<html>nope</html>", {{"Content-Type", "text/html"}}}, QString()},
        {"not xml", {200, "hello", {}}, QStringLiteral("invalid SOAP response")},
        {"wrong answer element", {200, envelope("<x:other xmlns:x=\"urn:x\"/>"), {}}, QStringLiteral("other")},
        {"500 without envelope", {500, "boom", {}}, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestServer server;
        server.handler = [&c](const HttpRequest &) { return c.response; };
        WebServices ws(settingsFor(server));
        try {
            ws.advClickStore(QStringLiteral("l"), QStringLiteral("1"));
            ADD_FAILURE() << "no error raised";
        } catch (const WebServiceError &e) {
            EXPECT_FALSE(e.message().isEmpty());
            if (!c.expected.isEmpty()) {
                EXPECT_TRUE(e.message().contains(c.expected)) << e.message().toStdString();
            }
        }
    }
}

TEST(WebServices, UnreachableHostAndSilentServerRaise)
{
    WebServiceSettings closed;
    {
        TestServer gone;
        closed.host = gone.base();
    } // the port is closed again
    EXPECT_THROW(WebServices(closed).advClickStore(QStringLiteral("l"), QStringLiteral("1")), WebServiceError);

    TestServer silent;
    silent.silent = true;
    WebServiceSettings s = settingsFor(silent);
    s.timeoutMs = 300;
    try {
        WebServices(s).getOrbalinkClientSoftwareUpdate(QStringLiteral("TAVREX"), QString());
        ADD_FAILURE() << "no time-out";
    } catch (const WebServiceError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no answer"))) << e.message().toStdString();
    }
    EXPECT_EQ(silent.requests.size(), 1);

    WebServiceSettings bad;
    bad.host = QStringLiteral("not a host");
    EXPECT_THROW(WebServices(bad).advClickStore(QStringLiteral("l"), QStringLiteral("1")), WebServiceError);
}

TEST(WebServices, SoftwareUpdateIsDocumentStyle)
{
    TestServer server;
    server.handler = [](const HttpRequest &) { return HttpResponse{200, updateAnswer, {}}; };
    WebServices ws(settingsFor(server));
    const OBCSUresponse r = ws.getOrbalinkClientSoftwareUpdate(QStringLiteral("TAVREX"), QString());
    EXPECT_EQ(r.availableVersion, "2026.11.30");
    EXPECT_EQ(r.url, "https://example.org/obclient.zip");

    ASSERT_EQ(server.requests.size(), 1);
    const HttpRequest &req = server.requests.first();
    EXPECT_EQ(req.target, "/obregistration/services/OBprocedures.OBproceduresHttpSoap11Endpoint");
    EXPECT_EQ(req.headers.value("soapaction"), "\"urn:getOrbalinkClientSoftwareUpdate\"");
    EXPECT_TRUE(req.headers.value("content-type").contains("utf-8"));
    const XmlElement op = operationOf(req);
    EXPECT_EQ(op.name, "getOrbalinkClientSoftwareUpdate");
    EXPECT_EQ(op.ns, "http://ob");
    ASSERT_EQ(op.children.size(), 2);
    EXPECT_EQ(op.children[0].name, "clientType");
    EXPECT_EQ(op.children[0].ns, "http://ob");
    EXPECT_EQ(op.children[0].text, "TAVREX");
    EXPECT_EQ(op.children[1].name, "operatingSystem");
    EXPECT_EQ(op.children[1].text, "");
    XmlElement root;
    ASSERT_TRUE(parseXmlDocument(req.body, root));
    EXPECT_TRUE(root.attribute(u"encodingStyle").isEmpty());

    server.handler = [](const HttpRequest &) {
        return HttpResponse{200, envelope("<ns:getOrbalinkClientSoftwareUpdateResponse xmlns:ns=\"http://ob\"/>"), {}};
    };
    EXPECT_THROW(ws.getOrbalinkClientSoftwareUpdate(QStringLiteral("TAVREX"), QString()), WebServiceError);
}

TEST(WebServices, DrugSpcUsesTheWsdlAddressAndUnwrapsCdata)
{
    TestServer server;
    QByteArray answer;
    server.handler = [&](const HttpRequest &r) {
        if (r.method == "GET" && r.target == "/qmt_ws/wsdl/DrugSPC.wsdl")
            return HttpResponse{200, wsdlFor(server.base() + QStringLiteral("/qmt_ws/soap/DrugSPC")), {}};
        if (r.method == "POST" && r.target == "/qmt_ws/soap/DrugSPC")
            return HttpResponse{200, answer, {}};
        return HttpResponse{404, "", {}};
    };
    WebServices ws(settingsFor(server));

    struct Case {
        const char *name;
        QByteArray inner;
        std::optional<QString> expected;
    };
    const QList<Case> cases = {
        {"CDATA section", "<![CDATA[<p>Terhesség: <b>C</b></p>]]>", QStringLiteral("<p>Terhesség: <b>C</b></p>")},
        {"CDATA written as text", "&lt;![CDATA[&lt;p&gt;x&lt;/p&gt;]]&gt;", QStringLiteral("<p>x</p>")},
        {"plain markup as text", "&lt;p&gt;y&lt;/p&gt;", QStringLiteral("<p>y</p>")},
        {"no data", "NO_DATA", std::nullopt},
        {"no data inside CDATA", "<![CDATA[NO_DATA]]>", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        answer = spcAnswer(c.inner);
        EXPECT_EQ(ws.getXMLDrugSPC(QStringLiteral("210000"), QStringLiteral("TTT"), QStringLiteral("4.6"),
                                   QStringLiteral("HU")),
                  c.expected);
    }
    // The WSDL is read once per client.
    int wsdlReads = 0;
    for (const HttpRequest &r : server.requests)
        wsdlReads += r.method == "GET" ? 1 : 0;
    EXPECT_EQ(wsdlReads, 1);

    const HttpRequest &post = server.requests.last();
    EXPECT_EQ(post.headers.value("soapaction"), "\"\"");
    const XmlElement op = operationOf(post);
    EXPECT_EQ(op.name, "getXMLDrugSPC");
    EXPECT_EQ(op.ns, "http://qmt");
    QStringList names, values;
    for (const XmlElement &p : op.children) {
        names << p.name;
        values << p.text;
        EXPECT_EQ(p.ns, "http://qmt");
    }
    EXPECT_EQ(names, QStringList({"DrugId", "DrugCodeBase", "SectionId", "LanguageCode"}));
    EXPECT_EQ(values, QStringList({"210000", "TTT", "4.6", "HU"}));

    answer = fault("no such section");
    EXPECT_THROW(ws.getXMLDrugSPC(QStringLiteral("1"), QStringLiteral("TTT"), QStringLiteral("x"), QStringLiteral("HU")),
                 WebServiceError);
}

TEST(WebServices, DrugSpcWithoutUsableWsdlRaises)
{
    TestServer server;
    QByteArray wsdl;
    server.handler = [&](const HttpRequest &r) {
        if (r.method == "GET")
            return HttpResponse{wsdl.isEmpty() ? 404 : 200, wsdl, {}};
        return HttpResponse{200, spcAnswer("x"), {}};
    };
    for (const QByteArray &w : {QByteArray(), QByteArray("<definitions>"), wsdlFor(QString()).replace("DrugSPCService", "Other")}) {
        wsdl = w;
        WebServices ws(settingsFor(server));
        EXPECT_THROW(ws.getXMLDrugSPC(QStringLiteral("1"), QStringLiteral("TTT"), QStringLiteral("x"), QStringLiteral("HU")),
                     WebServiceError);
    }
    for (const HttpRequest &r : server.requests)
        EXPECT_EQ(r.method, "GET"); // nothing was posted without an address
}

TEST(WebServices, UpdateAndSpcCallsGoThroughTheConfiguredProxy)
{
    TestServer server;
    server.handler = [&](const HttpRequest &r) {
        if (r.method == "GET")
            return HttpResponse{200, wsdlFor(server.base() + QStringLiteral("/qmt_ws/soap/DrugSPC")), {}};
        if (r.target.startsWith("/obregistration"))
            return HttpResponse{200, updateAnswer, {}};
        return HttpResponse{200, spcAnswer("<![CDATA[ok]]>"), {}};
    };
    TestProxy proxy("proxyuser", "s3cr:et");
    WebServiceSettings s = settingsFor(server);
    s.useProxy = true;
    s.proxyServer = proxy.host();
    s.proxyPort = proxy.serverPort();
    s.proxyUser = QStringLiteral("proxyuser");
    s.proxyPassword = QStringLiteral("s3cr:et");

    WebServices ws(s);
    EXPECT_EQ(ws.getOrbalinkClientSoftwareUpdate(QStringLiteral("TAVREX"), QString()).availableVersion, "2026.11.30");
    EXPECT_EQ(ws.getXMLDrugSPC(QStringLiteral("1"), QStringLiteral("TTT"), QStringLiteral("4.6"), QStringLiteral("HU")),
              std::optional<QString>(QStringLiteral("ok")));
    EXPECT_EQ(proxy.forwarded, 3); // update, WSDL, SPC
    ASSERT_FALSE(proxy.seen.isEmpty());
    EXPECT_TRUE(proxy.seen.first().target.startsWith("http://127.0.0.1:")); // absolute target: a proxy request
    ASSERT_EQ(server.requests.size(), 3);
    for (const HttpRequest &r : server.requests)
        EXPECT_FALSE(r.headers.contains("proxy-authorization"));

    // Refused credentials fail the call.
    WebServiceSettings wrong = s;
    wrong.proxyPassword = QStringLiteral("nope-Secret-42");
    try {
        WebServices(wrong).getOrbalinkClientSoftwareUpdate(QStringLiteral("TAVREX"), QString());
        ADD_FAILURE() << "refused credentials passed";
    } catch (const WebServiceError &e) {
        EXPECT_FALSE(e.message().contains(QStringLiteral("nope-Secret-42"))); // the caller logs the message
    }
    EXPECT_EQ(server.requests.size(), 3);
    // A proxy that is not there fails the call too.
    WebServiceSettings gone = s;
    gone.proxyPort = 1;
    EXPECT_THROW(WebServices(gone).getXMLDrugSPC(QStringLiteral("1"), QStringLiteral("TTT"), QStringLiteral("x"),
                                                 QStringLiteral("HU")),
                 WebServiceError);

    // Without UseProxy the same settings go direct.
    WebServiceSettings direct = s;
    direct.useProxy = false;
    const int before = proxy.seen.size();
    WebServices(direct).getOrbalinkClientSoftwareUpdate(QStringLiteral("TAVREX"), QString());
    EXPECT_EQ(proxy.seen.size(), before);
    EXPECT_EQ(server.requests.size(), 4);
}

TEST(WebServices, AdvertCallsUseTheProcessProxyWithTheProxyCredentials)
{
    TestServer server;
    server.handler = [](const HttpRequest &) { return HttpResponse{200, advertAnswer, {}}; };
    TestProxy proxy("u", "pw");
    const QNetworkProxy previous = QNetworkProxy::applicationProxy();
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, proxy.host(), proxy.serverPort()));

    WebServiceSettings s = settingsFor(server);
    s.host = server.proxiedBase();
    s.useProxy = true;
    s.proxyServer = proxy.host(); // the page viewer set it as the process proxy
    s.proxyPort = proxy.serverPort();
    s.proxyUser = QStringLiteral("u");
    s.proxyPassword = QStringLiteral("pw");
    WebServices(s).advClickStore(QStringLiteral("https://example.org/a"), QStringLiteral("7"));
    EXPECT_EQ(proxy.forwarded, 1);
    EXPECT_EQ(server.requests.size(), 1);

    // A process proxy that is not the configured one gets no credentials.
    WebServiceSettings other = s;
    other.proxyServer = QStringLiteral("192.0.2.1");
    other.proxyPort = 9;
    const int challenged = int(proxy.seen.size());
    EXPECT_THROW(WebServices(other).advClickStore(QStringLiteral("https://example.org/a"), QStringLiteral("7")),
                 WebServiceError);
    EXPECT_GT(proxy.seen.size(), challenged);
    for (qsizetype i = challenged; i < proxy.seen.size(); ++i)
        EXPECT_FALSE(proxy.seen[i].headers.contains("proxy-authorization"));
    EXPECT_EQ(server.requests.size(), 1);

    WebServiceSettings off = s;
    off.useProxy = false; // no credentials for the proxy's challenge
    EXPECT_THROW(WebServices(off).advClickStore(QStringLiteral("https://example.org/a"), QStringLiteral("7")),
                 WebServiceError);
    EXPECT_EQ(server.requests.size(), 1);
    QNetworkProxy::setApplicationProxy(previous);
}

// The proxy credentials go to the configured proxy only: never to a server
// that asks for its own, neither the service nor a host a redirect names.
TEST(WebServices, ProxyCredentialsNeverGoToAServer)
{
    TestServer elsewhere;
    elsewhere.handler = [](const HttpRequest &) {
        return HttpResponse{401, "who", {{"WWW-Authenticate", "Basic realm=\"x\""}}};
    };
    TestServer server;
    QByteArray postAnswer;
    server.handler = [&](const HttpRequest &r) {
        if (r.method == "GET" && r.target == "/")
            return HttpResponse{200, "<html></html>", {{"Content-Type", "text/html"}}};
        if (r.method == "GET")
            return HttpResponse{200, wsdlFor(QStringLiteral("/qmt_ws/soap/DrugSPC")), {}};
        if (postAnswer == "401")
            return HttpResponse{401, "who", {{"WWW-Authenticate", "Basic realm=\"x\""}}};
        return HttpResponse{307, "", {{"Location", postAnswer}}};
    };
    TestProxy proxy("proxyuser", "s3cr:et");
    WebServiceSettings s = settingsFor(server);
    s.host = server.proxiedBase();
    s.useProxy = true;
    s.proxyServer = proxy.host();
    s.proxyPort = proxy.serverPort();
    s.proxyUser = QStringLiteral("proxyuser");
    s.proxyPassword = QStringLiteral("s3cr:et");
    const QByteArray port = QByteArray::number(elsewhere.serverPort());
    const struct {
        const char *name;
        QByteArray answer;
    } cases[] = {
        {"the service asks", "401"},
        {"redirect to another host", "http://other.tavrex.test:" + port + "/x"},
        {"redirect to another port", "http://ws.tavrex.test:" + port + "/x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        postAnswer = c.answer;
        server.requests.clear();
        SpcWebFetch f(s);
        QSignalSpy done(&f, &SpcWebFetch::finished);
        f.start(QStringLiteral("1"), QStringLiteral("4.6"));
        ASSERT_TRUE(done.wait(10000));
        EXPECT_EQ(done.first().first().value<SpcWebResult>().kind, SpcWebResult::Failed);
        for (const HttpRequest &r : server.requests)
            EXPECT_FALSE(r.headers.contains("authorization")) << r.target.constData();
        EXPECT_TRUE(elsewhere.requests.isEmpty());
    }
}

TEST(WebServices, ReportAdvertClickWritesItsDiaryLineWithoutTheSecret)
{
    TestServer server;
    server.handler = [](const HttpRequest &) { return HttpResponse{500, fault("store failed"), {}}; };
    WebServiceSettings s = settingsFor(server);
    s.useProxy = true;
    s.proxyUser = QStringLiteral("user");
    s.proxyPassword = QStringLiteral("Pa55-word-never-logged");
    reportAdvertClick(QStringLiteral("https://example.org/b"), QStringLiteral("555"), s);
    ASSERT_EQ(server.requests.size(), 1);
    const QString diary = diaryText();
    EXPECT_TRUE(diary.contains(QStringLiteral("error.PostData > store failed"))) << diary.toStdString();
    EXPECT_FALSE(diary.contains(QStringLiteral("Pa55-word-never-logged")));

    server.handler = [](const HttpRequest &) { return HttpResponse{200, advertAnswer, {}}; };
    const QString before = diaryText();
    reportAdvertClick(QStringLiteral("https://example.org/b"), QStringLiteral("555"), s);
    EXPECT_EQ(diaryText(), before);
}

TEST(WebServices, SettingsComeFromTheUserSettings)
{
    const WebServiceSettings d = WebServiceSettings::fromUserSettings();
    EXPECT_TRUE(d.host.startsWith(QStringLiteral("https://")));
    EXPECT_EQ(d.timeoutMs, 15000);
    EXPECT_FALSE(d.useProxy);
}

TEST(WebServices, CertificatesAreVerified)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    TlsTestServer server;
    server.answer = advertAnswer;
    WebServiceSettings s;
    s.host = server.base();
    s.timeoutMs = 10000;
    // A certificate nobody vouches for: refused before anything is sent.
    EXPECT_THROW(WebServices(s).advClickStore(QStringLiteral("l"), QStringLiteral("1")), WebServiceError);
    EXPECT_TRUE(server.requests.isEmpty());

    // Trusted, the same server answers.
    const QSslConfiguration previous = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = previous;
    trusting.addCaCertificate(QSslCertificate(QByteArray(testCertificate)));
    QSslConfiguration::setDefaultConfiguration(trusting);
    EXPECT_NO_THROW(WebServices(s).advClickStore(QStringLiteral("l"), QStringLiteral("1")));
    QSslConfiguration::setDefaultConfiguration(previous);
    EXPECT_EQ(server.requests.size(), 1);
}

// An answer nested far deeper than any real one is refused, not recursed into.
TEST(WebServices, DeeplyNestedAnswerIsRefused)
{
    const int levels = 50000;
    QByteArray inner;
    inner.reserve(levels * 7);
    for (int i = 0; i < levels; ++i)
        inner += "<a>";
    for (int i = 0; i < levels; ++i)
        inner += "</a>";
    const SoapResponse parsed = parseSoapEnvelope(envelope(inner));
    EXPECT_FALSE(parsed.valid);
    EXPECT_TRUE(parsed.parseError.contains(QStringLiteral("nested"))) << parsed.parseError.toStdString();

    // Nesting up to the limit still reads.
    QByteArray shallow;
    for (int i = 0; i < xmlMaxDepth - 3; ++i) // Envelope, Body and the payload's levels
        shallow += "<a>";
    for (int i = 0; i < xmlMaxDepth - 3; ++i)
        shallow += "</a>";
    EXPECT_TRUE(parseSoapEnvelope(envelope(shallow)).valid);

    TestServer server;
    server.handler = [&](const HttpRequest &) { return HttpResponse{200, envelope(inner), {}}; };
    EXPECT_THROW(WebServices(settingsFor(server)).advClickStore(QStringLiteral("l"), QStringLiteral("1")),
                 WebServiceError);
}

// A server that sends an endless answer: headers, then data for as long as
// the client reads.
class EndlessServer : public QTcpServer {
public:
    qint64 sent = 0;
    EndlessServer()
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                auto more = [this, s] {
                    if (s->bytesToWrite() < (1 << 20)) {
                        const QByteArray chunk(256 * 1024, 'x');
                        sent += s->write(chunk);
                    }
                };
                connect(s, &QTcpSocket::readyRead, s, [s, more] {
                    s->readAll();
                    if (!s->property("answered").toBool()) {
                        s->setProperty("answered", true);
                        s->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n<a>");
                        more();
                    }
                });
                connect(s, &QTcpSocket::bytesWritten, s, more);
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
};

TEST(WebServices, EndlessAnswerIsCutOffWhileArriving)
{
    EndlessServer server;
    WebServiceSettings s;
    s.host = server.base();
    s.timeoutMs = 60000;
    s.maxAnswerBytes = 2 << 20;
    QElapsedTimer clock;
    clock.start();
    try {
        WebServices(s).advClickStore(QStringLiteral("l"), QStringLiteral("1"));
        ADD_FAILURE() << "an endless answer was taken";
    } catch (const WebServiceError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("exceeds"))) << e.message().toStdString();
    }
    // Cut off at the limit, not at the time-out.
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_LT(server.sent, qint64(64) << 20);
}

TEST(WebServices, WsdlAddressOffTheServiceHostIsRefused)
{
    TestServer server;
    QString address;
    server.handler = [&](const HttpRequest &r) {
        if (r.method == "GET")
            return HttpResponse{200, wsdlFor(address), {}};
        return HttpResponse{200, spcAnswer("<![CDATA[ok]]>"), {}};
    };
    const QString port = QString::number(server.serverPort());
    struct Case {
        const char *name;
        QString address;
        bool taken;
    };
    const QList<Case> cases = {
        {"same host, absolute", server.base() + QStringLiteral("/qmt_ws/soap/DrugSPC"), true},
        {"relative path", QStringLiteral("/qmt_ws/soap/DrugSPC"), true},
        {"another host", QStringLiteral("http://localhost:") + port + QStringLiteral("/qmt_ws/soap/DrugSPC"), false},
        {"another port", QStringLiteral("http://127.0.0.1:1/qmt_ws/soap/DrugSPC"), false},
        {"another scheme", QStringLiteral("https://127.0.0.1:") + port + QStringLiteral("/qmt_ws/soap/DrugSPC"), false},
        {"protocol-relative host", QStringLiteral("//example.invalid/x"), false},
        {"credentials in the address", QStringLiteral("http://u:p@127.0.0.1:") + port + QStringLiteral("/x"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        address = c.address;
        server.requests.clear();
        WebServices ws(settingsFor(server));
        if (c.taken) {
            EXPECT_EQ(ws.getXMLDrugSPC(QStringLiteral("1"), QStringLiteral("TTT"), QStringLiteral("4.6"),
                                       QStringLiteral("HU")),
                      std::optional<QString>(QStringLiteral("ok")));
        } else {
            EXPECT_THROW(ws.getXMLDrugSPC(QStringLiteral("1"), QStringLiteral("TTT"), QStringLiteral("4.6"),
                                          QStringLiteral("HU")),
                         WebServiceError);
            for (const HttpRequest &r : server.requests)
                EXPECT_EQ(r.method, "GET"); // nothing was posted
        }
    }
}
