// The SPC web source and the viewer logic against a local HTTP server that
// answers like the maker's SPC service: real-looking SPC markup (plain and
// CDATA-wrapped), NO_DATA, a SOAP fault, an answer that never ends, a 10 MB
// answer and a malformed one. The call never blocks: start() returns at
// once and the event loop keeps running until finished().
#include "clinical/spcdocument.h"
#include "clinical/spcviewer.h"
#include "clinical/spcwebsource.h"
#include "core/appdirs.h"
#include "support/httptestserver.h"
#include "support/testfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tavrex;
using namespace tavrex::test;

namespace {

// Upper bound, in milliseconds, for every signal wait in these tests.
constexpr int kWait = 15000;

// Two chapters, 4.2 and 4.6, in the section markup the service sends.
const QByteArray kSpc = "<SPC drugId=\"210000001\"><section sectionID=\"4.2\" sectionHeader=\"4.2 Adagolás\">"
                        "<htmlContent><p>Naponta <b>egyszer</b> 5 mg.</p></htmlContent></section>"
                        "<section sectionID=\"4.6\" sectionHeader=\"4.6 Terhesség és szoptatás\">"
                        "<htmlContent><p>Terhesség alatt ellenjavallt.</p></htmlContent></section></SPC>";

// toHtmlEscaped turns <, >, & and " into entities, so the markup travels as the text of the return
// element.
QByteArray xmlEscaped(const QByteArray &text)
{
    return QString::fromUtf8(text).toHtmlEscaped().toUtf8();
}

// Wraps the return content in the getXMLDrugSPCResponse element inside a SOAP envelope.
QByteArray spcAnswer(const QByteArray &returnContent)
{
    return envelope("<ns1:getXMLDrugSPCResponse xmlns:ns1=\"http://qmt\"><ns1:return>" + returnContent
                    + "</ns1:return></ns1:getXMLDrugSPCResponse>");
}

// The soap:address may be a path on the same host or a full URL; the trickle test points it at
// another server to show that the POST goes to this address.
QByteArray wsdlFor(const QString &address)
{
    return "<?xml version=\"1.0\"?><definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" "
           "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" targetNamespace=\"http://qmt\">"
           "<service name=\"DrugSPCService\"><port name=\"DrugSPCPort\"><soap:address location=\""
        + address.toUtf8() + "\"/></port></service></definitions>";
}

// The maker's host: a root page, the WSDL and the SPC operation, whose
// answer the test chooses.
struct SpcService {
    TestServer server;
    std::function<HttpResponse(const HttpRequest &)> answer;

    SpcService()
    {
        // Routes: the root page, the WSDL and the POST of the SPC operation; anything else gets
        // 404.
        server.handler = [this](const HttpRequest &r) -> HttpResponse {
            if (r.method == "GET" && r.target == "/")
                return {200, "<html><body>ws</body></html>", {{"Content-Type", "text/html"}}};
            if (r.method == "GET" && r.target == "/qmt_ws/wsdl/DrugSPC.wsdl")
                return {200, wsdlFor("/qmt_ws/services/DrugSPC"), {}};
            if (r.method == "POST" && r.target == "/qmt_ws/services/DrugSPC")
                return answer(r);
            return {404, "not here", {}};
        };
    }
    // The host is this server's base URL; the timeout defaults to 3 s.
    WebServiceSettings settings(int timeoutMs = 3000) const
    {
        WebServiceSettings s;
        s.host = server.base();
        s.timeoutMs = timeoutMs;
        return s;
    }
    // Only the POSTs, so the root-page and WSDL GETs are not counted.
    QList<HttpRequest> posts() const
    {
        QList<HttpRequest> out;
        for (const HttpRequest &r : server.requests)
            if (r.method == "POST")
                out << r;
        return out;
    }
};

SpcWebResult fetch(SpcWebFetch &f, const QString &section = QStringLiteral("all"), bool *returnedAtOnce = nullptr)
{
    // The spy exists before start(), so a finished() emitted during start() is not lost; if none
    // has come when start() returns, the call did not block.
    QSignalSpy done(&f, &SpcWebFetch::finished);
    f.start(QStringLiteral("210000001"), section);
    if (returnedAtOnce)
        *returnedAtOnce = done.isEmpty();
    // Passes both when the wait sees the signal and when it was already emitted.
    EXPECT_TRUE(done.wait(kWait) || !done.isEmpty());
    if (done.isEmpty())
        return {SpcWebResult::Failed, {}, QStringLiteral("no result")};
    // The result travels as the signal's first argument inside a QVariant.
    return done.first().first().value<SpcWebResult>();
}

} // namespace

TEST(SpcWebSource, AnswersOfTheServiceGiveTheirResults)
{
    // A 10 MB chapter body, about 10 MB more after escaping, which must still pass at the default
    // ceiling.
    const QByteArray big = "<SPC ><section sectionID=\"4.8\" sectionHeader=\"4.8\"><htmlContent>"
                           + QByteArray(10 * 1024 * 1024, 'x') + "</htmlContent></section></SPC>";
    // A null text skips the text check; an empty message is contained in any message, so it checks
    // nothing.
    const struct {
        const char *name;
        HttpResponse response;
        SpcWebResult::Kind kind;
        QString text;
        QString message;
    } cases[] = {
        {"plain markup", {200, spcAnswer(xmlEscaped(kSpc)), {}}, SpcWebResult::Document, QString::fromUtf8(kSpc), {}},
        {"CDATA section", {200, spcAnswer("<![CDATA[" + kSpc + "]]>"), {}}, SpcWebResult::Document,
         QString::fromUtf8(kSpc), {}},
        {"CDATA markers in the text", {200, spcAnswer(xmlEscaped("<![CDATA[" + kSpc + "]]>")), {}},
         SpcWebResult::Document, QString::fromUtf8(kSpc), {}},
        {"NO_DATA", {200, spcAnswer("NO_DATA"), {}}, SpcWebResult::NoData, {}, {}},
        {"SOAP fault",
         {500,
          envelope("<soapenv:Fault><faultcode>soapenv:Server</faultcode><faultstring>database is down</faultstring>"
                   "</soapenv:Fault>"),
          {}},
         SpcWebResult::Failed, {}, QStringLiteral("database is down")},
        {"malformed body", {200, "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Bo", {}},
         SpcWebResult::Failed, {}, QStringLiteral("invalid SOAP response")},
        {"not SOAP at all", {200, "<html>maintenance</html>", {{"Content-Type", "text/html"}}}, SpcWebResult::Failed, {},
         QStringLiteral("invalid SOAP response")},
        {"other element", {200, envelope("<ns1:other xmlns:ns1=\"http://qmt\"/>"), {}}, SpcWebResult::Failed, {},
         QStringLiteral("unexpected answer element")},
        {"10 MB answer", {200, spcAnswer(xmlEscaped(big)), {}}, SpcWebResult::Document, QString::fromUtf8(big), {}},
        {"cut short", [] { HttpResponse r{200, spcAnswer(xmlEscaped(kSpc)), {}}; r.truncateTo = 100; return r; }(),
         SpcWebResult::Failed, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server per case, so no connection or request carries over.
        SpcService service;
        service.answer = [&](const HttpRequest &) { return c.response; };
        SpcWebFetch f(service.settings());
        QSignalSpy waiting(&f, &SpcWebFetch::waiting);
        const SpcWebResult r = fetch(f);
        EXPECT_EQ(r.kind, c.kind) << r.message.toStdString();
        if (!c.text.isNull()) {
            EXPECT_TRUE(r.text == c.text) << r.text.left(200).toStdString();
        }
        EXPECT_TRUE(r.message.contains(c.message)) << r.message.toStdString();
        // waiting() is emitted once in each of these cases, the reachable ones.
        EXPECT_EQ(waiting.size(), 1);
    }
}

TEST(SpcWebSource, TheRequestCarriesTheCodeAndSectionWithoutCredentials)
{
    SpcService service;
    service.answer = [](const HttpRequest &) { return HttpResponse{200, spcAnswer("NO_DATA"), {}}; };
    SpcWebFetch f(service.settings());
    fetch(f, QStringLiteral("4.6"));
    ASSERT_EQ(service.posts().size(), 1);
    const HttpRequest post = service.posts().first();
    const QString body = QString::fromUtf8(post.body);
    // The body names the drug code, its code base TTT, the chosen section, language HU and the
    // service namespace.
    for (const char *part : {":DrugId>210000001</", ":DrugCodeBase>TTT</", ":SectionId>4.6</", ":LanguageCode>HU</",
                             "\"http://qmt\""})
        EXPECT_TRUE(body.contains(QLatin1String(part))) << part << "\n" << body.toStdString();
    // The test server's header keys are lower case; SOAPAction carries the empty quoted string.
    EXPECT_EQ(post.headers.value("soapaction"), "\"\"");
    // With the proxy setting off no proxy data is sent.
    for (const HttpRequest &r : service.server.requests) {
        // A target starting with "/" is the form sent straight to the server, not the absolute URL
        // sent to a proxy.
        EXPECT_TRUE(r.target.startsWith('/')) << r.target.constData();
        EXPECT_FALSE(r.headers.contains("proxy-authorization"));
        EXPECT_FALSE(r.headers.contains("authorization"));
    }
}

TEST(SpcWebSource, AnAnswerThatNeverComesEndsAtTheTimeOutWithoutBlocking)
{
    SpcService service;
    service.answer = [](const HttpRequest &) {
        HttpResponse r;
        // The server takes the request and never answers.
        r.noAnswer = true;
        return r;
    };
    // The 600 ms timeout shows up in the message as "0.6 s".
    SpcWebFetch f(service.settings(600));
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // At a 10 ms tick, more than five ticks in a 600 ms wait prove the event loop ran while
    // waiting.
    ticker.start(10);
    bool atOnce = false;
    const SpcWebResult r = fetch(f, QStringLiteral("all"), &atOnce);
    EXPECT_TRUE(atOnce);
    EXPECT_EQ(r.kind, SpcWebResult::Failed);
    EXPECT_TRUE(r.message.startsWith("no answer from 127.0.0.1 within 0.6 s")) << r.message.toStdString();
    // The event loop kept running while the call waited.
    EXPECT_GT(ticks, 5);
}

// Content-Length promises a million bytes and a byte comes every 20 ms, so the connection is never
// idle; the 800 ms limit must still end the call.
TEST(SpcWebSource, AnAnswerThatTricklesForeverEndsAtTheTimeOut)
{
    SpcService service;
    // The POST gets its headers and then a byte now and then, for ever.
    QTcpServer trickle;
    ASSERT_TRUE(trickle.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&trickle, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *s = trickle.nextPendingConnection()) {
            serveRequests(s, [](QTcpSocket *socket, const HttpRequest &) {
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 1000000\r\n\r\n<soapenv:");
                auto *timer = new QTimer(socket);
                QObject::connect(timer, &QTimer::timeout, socket, [socket] { socket->write(" "); });
                timer->start(20);
            });
        }
    });
    // The old handler is captured by copy, so the root page and the POST route keep working; only
    // the WSDL now points at the trickle server.
    service.server.handler = [&, old = service.server.handler](const HttpRequest &r) {
        if (r.method == "GET" && r.target == "/qmt_ws/wsdl/DrugSPC.wsdl")
            return HttpResponse{200, wsdlFor(QStringLiteral("http://127.0.0.1:%1/spc").arg(trickle.serverPort())), {}};
        return old(r);
    };
    SpcWebFetch f(service.settings(800));
    const SpcWebResult r = fetch(f);
    EXPECT_EQ(r.kind, SpcWebResult::Failed);
    EXPECT_TRUE(r.message.startsWith("no answer from 127.0.0.1 within 0.8 s")) << r.message.toStdString();
}

TEST(SpcWebSource, AnAnswerAboveTheCeilingIsRefused)
{
    SpcService service;
    service.answer = [](const HttpRequest &) {
        return HttpResponse{200, spcAnswer(QByteArray(2 * 1024 * 1024, 'x')), {}};
    };
    SpcWebFetch f(service.settings());
    // A 2 MiB body exceeds the 1 MiB ceiling; 1048576 bytes are reported as "1.0 MB".
    f.setMaxReplyBytes(1024 * 1024);
    const SpcWebResult r = fetch(f);
    EXPECT_EQ(r.kind, SpcWebResult::Failed);
    EXPECT_EQ(r.message, "the answer is larger than 1.0 MB");
}

TEST(SpcWebSource, AHostThatIsNotThereIsUnreachable)
{
    // The probe closes at the end of the scope, so the port is free and the connection is refused.
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    WebServiceSettings s;
    s.host = QStringLiteral("http://127.0.0.1:%1").arg(port);
    SpcWebFetch f(s);
    QSignalSpy waiting(&f, &SpcWebFetch::waiting);
    const SpcWebResult r = fetch(f);
    // An unreachable host ends before waiting() is ever emitted.
    EXPECT_EQ(r.kind, SpcWebResult::Unreachable);
    EXPECT_FALSE(r.message.isEmpty());
    EXPECT_TRUE(waiting.isEmpty());

    // A host that takes the connection but never answers its root page.
    TestServer silent;
    // A server that accepts the connection but never answers its root page counts as unreachable
    // once the 500 ms run out.
    silent.silent = true;
    s.host = silent.base();
    s.timeoutMs = 500;
    SpcWebFetch g(s);
    EXPECT_EQ(fetch(g).kind, SpcWebResult::Unreachable);
}

// The viewer logic on the same server: which page it shows for each answer.
class SpcViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setProgramDir(QStringLiteral(TAVREX_BIN_DIR));
        // Every fetch uses a 700 ms timeout against this fixture's server.
        viewer.setSettingsSource([this] { return service.settings(700); });
    }
    // Runs Show SPC until the fetch ends; the pages shown, in order.
    QStringList show(const QString &code)
    {
        // The file names of the status pages and the final page, in the order they are emitted.
        QStringList shown;
        QObject::connect(&viewer, &SpcViewer::statusPage, &viewer,
                         [&](const QString &p) { shown << QFileInfo(p).fileName(); });
        QObject::connect(&viewer, &SpcViewer::pageReady, &viewer,
                         [&](const QString &p) { shown << QFileInfo(p).fileName(); });
        QSignalSpy fetched(&viewer, &SpcViewer::fetched);
        viewer.showSpc(code);
        EXPECT_TRUE(fetched.wait(kWait));
        lastFetched = fetched.isEmpty() ? QString() : fetched.first().first().toString();
        // Removes the lambdas whose context is the viewer, so a later show() does not append to
        // this call's local list.
        viewer.disconnect(&viewer);
        return shown;
    }

    SpcService service;
    SpcViewer viewer;
    QString lastFetched;
};

TEST_F(SpcViewerTest, DocumentIsRenderedIntoThePageFile)
{
    // A CDATA answer gives the wait page first, then the rendered page.
    service.answer = [](const HttpRequest &) { return HttpResponse{200, spcAnswer("<![CDATA[" + kSpc + "]]>"), {}}; };
    QSignalSpy hint(&viewer, &SpcViewer::sectionRendered);
    EXPECT_EQ(show("210000001"), QStringList({"waitSPC.htm", "lastSPC.htm"}));
    const QString page = QString::fromUtf8(readFile(tempDir() + "lastSPC.htm"));
    EXPECT_TRUE(page.contains("<H2>4.2 Adagolás</H2>") && page.contains("<H2>4.6 Terhesség és szoptatás</H2>"));
    // The fetched text is the rendered form of the document, not the raw markup.
    EXPECT_EQ(lastFetched, renderSpcDocument(QString::fromUtf8(kSpc)));
    EXPECT_FALSE(hint.isEmpty());

    // The chapter buttons work on the buffer.
    EXPECT_TRUE(viewer.showChapters("4.6"));
    const QString chapter = QString::fromUtf8(readFile(tempDir() + "lastSPC.htm"));
    EXPECT_TRUE(chapter.contains("<H3> (4.6) </H3>"));
    EXPECT_FALSE(chapter.contains("Adagolás"));
    // A chapter not in the buffer gives false and leaves the page file as it was.
    EXPECT_FALSE(viewer.showChapters("4.8"));
    EXPECT_EQ(QString::fromUtf8(readFile(tempDir() + "lastSPC.htm")), chapter);
}

TEST_F(SpcViewerTest, SectionNinetyNineReturnsTheReplyUnconverted)
{
    service.answer = [](const HttpRequest &) { return HttpResponse{200, spcAnswer(xmlEscaped(kSpc)), {}}; };
    // "=99" after the code asks for section 99, and its reply comes back as the raw markup.
    show("210000001=99");
    EXPECT_EQ(lastFetched, QString::fromUtf8(kSpc));
    EXPECT_TRUE(QString::fromUtf8(service.posts().value(0).body).contains(":SectionId>99</"));
}

TEST_F(SpcViewerTest, StatusPagesAndDiaryLines)
{
    service.answer = [](const HttpRequest &) { return HttpResponse{200, spcAnswer("NO_DATA"), {}}; };
    // NO_DATA shows the unknown page and fetches no text.
    EXPECT_EQ(show("1"), QStringList({"waitSPC.htm", "unknownSPC.htm"}));
    EXPECT_EQ(lastFetched, QString());

    service.answer = [](const HttpRequest &) {
        return HttpResponse{500, envelope("<soapenv:Fault><faultcode>c</faultcode><faultstring>nincs ilyen kód</faultstring></soapenv:Fault>"), {}};
    };
    // A SOAP fault shows the no-reply page and writes the fault string to the diary.
    EXPECT_EQ(show("2"), QStringList({"waitSPC.htm", "noreplySPC.htm"}));
    EXPECT_TRUE(todaysDiary().contains("loadSPC_byWebService > nincs ilyen kód"));

    service.server.close();
    // With the server closed the wait page never appears, only the no-network page, and the diary
    // records the refused connection.
    EXPECT_EQ(show("3"), QStringList({"nonetSPC.htm"}));
    EXPECT_TRUE(todaysDiary().contains("loadSPC_byWebService > Connection refused"));
}

TEST_F(SpcViewerTest, AWholePageIsShownAsItIsWithoutAsking)
{
    const QString page = "<html><body><font color=\"red\">vetélés</font></body></html>";
    QSignalSpy ready(&viewer, &SpcViewer::pageReady);
    // A whole HTML page is written out and reported during the call itself, which is why the size
    // is checked without a wait; no request reaches the server.
    viewer.showSpc(page);
    ASSERT_EQ(ready.size(), 1);
    EXPECT_TRUE(QString::fromUtf8(readFile(ready.first().first().toString())).endsWith(page));
    EXPECT_TRUE(service.server.requests.isEmpty());
}
