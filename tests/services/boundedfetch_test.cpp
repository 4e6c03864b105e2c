// Answers a client must cut off, from a server that sends as fast as it is
// read (its own threads, like a real server elsewhere): an endless chunked
// answer, one with a huge length and one that trickles for ever. Every fetch
// of the program stops reading at its ceiling or its time-out and closes the
// connection; redirects of a service call stay on its host.
#include "clinical/spcwebsource.h"
#include "services/soapenvelope.h"
#include "services/updatehttp.h"
#include "services/webservices.h"
#include "support/floodserver.h"
#include "support/httptestserver.h"

#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace tavrex;
using namespace tavrex::test;

namespace {

constexpr qint64 kCeiling = 1 << 20;

const char *const kWsdlPath = "/qmt_ws/wsdl/DrugSPC.wsdl";
const char *const kSpcPath = "/qmt_ws/services/DrugSPC";

QByteArray wsdl()
{
    return "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\">"
           "<service name=\"DrugSPCService\"><port name=\"p\"><soap:address location=\""
        + QByteArray(kSpcPath) + "\"/></port></service></definitions>";
}

struct Flood {
    const char *name;
    FloodServer::Flood kind;
    const char *failure; // the start of the message
};

const Flood kFloods[] = {
    {"endless chunked", FloodServer::Flood::Chunked, "exceeds|large"},
    {"huge length", FloodServer::Flood::HugeLength, "exceeds|large"},
    {"trickle", FloodServer::Flood::TrickleChunked, "no answer|did not end"},
};

// The flood was cut off: little was sent, and the client closed the
// connection soon after the call ended.
void expectCutOff(const FloodServer &server)
{
    EXPECT_EQ(server.floods(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.floodsClosed() == server.floods(); }, 5000))
        << "the connection stayed open; " << server.floodBytes() << " bytes sent";
    EXPECT_LT(server.floodBytes(), qint64(48) << 20);
}

// A service on the test server: its root page and WSDL, and post's answer
// to the SPC call.
void serveSpc(TestServer &server, std::function<HttpResponse(const HttpRequest &)> post)
{
    server.handler = [post](const HttpRequest &r) {
        if (r.method == "GET" && r.target == "/")
            return HttpResponse{200, "<html></html>", {{"Content-Type", "text/html"}}};
        if (r.method == "GET")
            return HttpResponse{200, wsdl(), {}};
        return post(r);
    };
}

WebServiceSettings settingsOf(const QString &base)
{
    WebServiceSettings s;
    s.host = base;
    s.timeoutMs = 5000;
    return s;
}

// The SPC viewer's call, run until it ends.
SpcWebResult::Kind spcCall(const WebServiceSettings &s)
{
    SpcWebFetch fetch(s);
    QSignalSpy done(&fetch, &SpcWebFetch::finished);
    fetch.start(QStringLiteral("1"), QStringLiteral("4.6"));
    if (!done.wait(10000))
        return SpcWebResult::Kind(-1);
    return done.first().first().value<SpcWebResult>().kind;
}

bool matches(const QString &message, const char *alternatives)
{
    for (const QString &a : QString::fromLatin1(alternatives).split(QLatin1Char('|')))
        if (message.contains(a))
            return true;
    return false;
}

} // namespace

TEST(BoundedFetch, TheSpcViewerCutsOffAnEndlessAnswer)
{
    for (const Flood &f : kFloods) {
        SCOPED_TRACE(f.name);
        FloodServer server(kSpcPath, f.kind);
        server.setAnswer(kWsdlPath, wsdl());
        WebServiceSettings s;
        s.host = server.base();
        s.timeoutMs = 3000;
        SpcWebFetch fetch(s);
        fetch.setMaxReplyBytes(kCeiling);
        QSignalSpy done(&fetch, &SpcWebFetch::finished);
        fetch.start(QStringLiteral("210000001"), QStringLiteral("all"));
        ASSERT_TRUE(done.wait(20000));
        const SpcWebResult r = done.first().first().value<SpcWebResult>();
        EXPECT_EQ(r.kind, SpcWebResult::Failed);
        EXPECT_TRUE(matches(r.message, f.failure)) << r.message.toStdString();
        expectCutOff(server);
    }
}

TEST(BoundedFetch, TheUpdateCallCutsOffAnEndlessAnswer)
{
    for (const Flood &f : kFloods) {
        SCOPED_TRACE(f.name);
        FloodServer server(QByteArray(UpdateEndpointPath.data(), UpdateEndpointPath.size()), f.kind);
        WebServiceSettings s;
        s.host = server.base();
        s.timeoutMs = 3000;
        s.maxAnswerBytes = kCeiling;
        try {
            WebServices(s).getOrbalinkClientSoftwareUpdate(QStringLiteral("TAVREX"), QString());
            ADD_FAILURE() << "an endless answer was taken";
        } catch (const WebServiceError &e) {
            EXPECT_TRUE(matches(e.message(), f.failure)) << e.message().toStdString();
        }
        expectCutOff(server);
    }
}

TEST(BoundedFetch, TheUpdateDownloadsCutOffAnEndlessAnswer)
{
    UpdateLimits limits;
    limits.answerMs = 3000;
    limits.stallMs = 3000;
    limits.smallTransferMs = 3000;
    for (const Flood &f : kFloods) {
        SCOPED_TRACE(f.name);
        FloodServer server("/sig", f.kind);
        UpdateHttp http(QNetworkProxy(QNetworkProxy::NoProxy), limits);
        EXPECT_THROW(http.fetch(QUrl(server.base() + "/sig"), kCeiling), WebServiceError);
        expectCutOff(server);
    }
    // An error status with an endless body is no content and ends as well.
    FloodServer server("/sig", FloodServer::Flood::Chunked, 500);
    UpdateHttp http(QNetworkProxy(QNetworkProxy::NoProxy), limits);
    EXPECT_THROW(http.postForm(QUrl(server.base() + "/sig"), "a=1", "tavrex"), WebServiceError);
    expectCutOff(server);
}

// A service call follows no redirect off its scheme, host and port.
TEST(BoundedFetch, ServiceCallsFollowNoRedirectElsewhere)
{
    TestServer elsewhere;
    elsewhere.handler = [](const HttpRequest &) {
        return HttpResponse{200, "<html><body>ELSEWHERE</body></html>", {{"Content-Type", "text/html"}}};
    };
    TestServer server;
    QByteArray location;
    serveSpc(server, [&](const HttpRequest &) { return HttpResponse{307, "", {{"Location", location}}}; });
    const QByteArray port = QByteArray::number(elsewhere.serverPort());
    for (const QByteArray &to : {"http://127.0.0.1:" + port + "/x", "http://localhost:" + port + "/x"}) {
        SCOPED_TRACE(to.constData());
        location = to;
        const WebServiceSettings s = settingsOf(server.base());
        EXPECT_EQ(spcCall(s), SpcWebResult::Failed);
        EXPECT_THROW(WebServices(s).getOrbalinkClientSoftwareUpdate(QStringLiteral("TAVREX"), QString()),
                     WebServiceError);
        UpdateHttp http(QNetworkProxy(QNetworkProxy::NoProxy), UpdateLimits{});
        EXPECT_THROW(http.postForm(QUrl(server.base() + "/form"), "a=1", "tavrex"), WebServiceError);
        EXPECT_TRUE(elsewhere.requests.isEmpty()) << elsewhere.requests.value(0).target.constData();
    }
}

// Answers built to make parsing slow or large are refused before they are
// parsed: many attributes on one element, many elements, a document type.
TEST(BoundedFetch, AnswersBeyondTheParserBoundsAreRefused)
{
    QByteArray manyAttributes = "<ns1:getXMLDrugSPCResponse xmlns:ns1=\"http://qmt\"><ns1:return";
    for (int i = 0; i < 300000; ++i)
        manyAttributes += " a" + QByteArray::number(i) + "=\"\"";
    manyAttributes += ">x</ns1:return></ns1:getXMLDrugSPCResponse>";
    QByteArray manyElements = "<ns1:getXMLDrugSPCResponse xmlns:ns1=\"http://qmt\"><ns1:return>x</ns1:return>";
    for (int i = 0; i < 500000; ++i)
        manyElements += "<b/>";
    manyElements += "</ns1:getXMLDrugSPCResponse>";
    QByteArray withDoctype = envelope("<ns1:getXMLDrugSPCResponse xmlns:ns1=\"http://qmt\"><ns1:return>&x;"
                                      "</ns1:return></ns1:getXMLDrugSPCResponse>");
    withDoctype.insert(withDoctype.indexOf("?>") + 2, "<!DOCTYPE soapenv:Envelope [<!ENTITY x \"y\">]>");
    const struct {
        const char *name;
        QByteArray xml;
        const char *why;
    } cases[] = {
        {"attributes", envelope(manyAttributes), "attributes"},
        {"elements", envelope(manyElements), "elements"},
        {"document type", withDoctype, "document type"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const SoapResponse parsed = parseSoapEnvelope(c.xml);
        EXPECT_FALSE(parsed.valid);
        EXPECT_TRUE(parsed.parseError.contains(QLatin1String(c.why))) << parsed.parseError.toStdString();

        // The SPC viewer's call fails with it and the event loop goes on.
        TestServer server;
        serveSpc(server, [&](const HttpRequest &) { return HttpResponse{200, c.xml, {}}; });
        EXPECT_EQ(spcCall(settingsOf(server.base())), SpcWebResult::Failed);
    }
    // The bounds leave room for real answers.
    QByteArray fine = "<e";
    for (int i = 0; i < xmlMaxAttributes - 2; ++i)
        fine += " a" + QByteArray::number(i) + "='='";
    fine += "><![CDATA[<b c=1 d=2>]]><!-- e=1 f=2 --></e>";
    XmlElement root;
    QString error;
    EXPECT_TRUE(parseXmlDocument(fine, root, &error)) << error.toStdString();
    EXPECT_EQ(root.attributes.size(), xmlMaxAttributes - 2);
}
