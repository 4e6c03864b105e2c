/*
 * Integration tests of the CDS Hooks HTTP service. Each CdsHttp test opens the sample database
 * read-only, puts a CdsService over it and a CdsHttpServer on a loopback port chosen by the
 * system, and talks to the server through HttpConnection with bodies made by hookBody. Packs are
 * looked up by ATC code in the same database, so the expected names, levels and level texts come
 * from the data the service reads. The tests cover discovery, card content, order-select
 * filtering, prefetched medications, unknown codes, request limits, Expect: 100-continue, idle and
 * connection limits, bearer tokens, CORS, agreement with the command-line check, and the serve-cds
 * command run as a child process. Server log lines are gathered in log for checks.
 */
#include "cds/cdsservice.h"
#include "cds/server/cdshttpserver.h"
#include "cdsclient.h"
#include "clinical/interactionengine.h"
#include "core/database.h"
#include "core/datamodule.h"
#include "core/jetsql.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <csignal>

using namespace tavrex;
using namespace tavrex::test;

namespace {

// The path is fixed at build time from TAVREX_BIN_DIR, and tavrex-cli below is found in the same
// folder.
const QString sampleDb = QStringLiteral(TAVREX_BIN_DIR "/data/qmt20261201.mdb");
const QString ttt = QString(cdsDefaultTttSystem);
const QString atc = QString(cdsAtcSystem);

// A MedicationRequest with one coding. The status defaults to "draft" for draft orders; prefetched
// medications pass "active" or "stopped".
QJsonObject medicationRequest(const QString &id, const QString &system, const QString &code,
                              const QString &status = QStringLiteral("draft"))
{
    return {{QStringLiteral("resourceType"), QStringLiteral("MedicationRequest")},
            {QStringLiteral("id"), id},
            {QStringLiteral("status"), status},
            {QStringLiteral("intent"), QStringLiteral("order")},
            {QStringLiteral("medicationCodeableConcept"),
             QJsonObject{{QStringLiteral("coding"),
                          QJsonArray{QJsonObject{{QStringLiteral("system"), system}, {QStringLiteral("code"), code}}}}}}};
}

// Each resource is wrapped as entry.resource of a collection bundle, the layout used for both
// draftOrders and the medications prefetch.
QJsonObject bundle(const QList<QJsonObject> &resources)
{
    QJsonArray entries;
    for (const QJsonObject &r : resources)
        entries.append(QJsonObject{{QStringLiteral("resource"), r}});
    return {{QStringLiteral("resourceType"), QStringLiteral("Bundle")},
            {QStringLiteral("type"), QStringLiteral("collection")},
            {QStringLiteral("entry"), entries}};
}

// A hook request: the draft orders as (id, system, code), selections, and
// the patient's medications when given.
QByteArray hookBody(const QString &hook, const QList<QJsonObject> &drafts, const QStringList &selections = {},
                    const QList<QJsonObject> *medications = nullptr)
{
    // The user and patient values are fixed, and the fixed hookInstance gives every request the
    // same instance id.
    QJsonObject context{{QStringLiteral("userId"), QStringLiteral("Practitioner/1")},
                        {QStringLiteral("patientId"), QStringLiteral("1")},
                        {QStringLiteral("draftOrders"), bundle(drafts)}};
    // Only order-select gets a selections list, so order-sign bodies never carry one.
    if (hook == QLatin1String("order-select"))
        context.insert(QStringLiteral("selections"), QJsonArray::fromStringList(selections));
    QJsonObject root{{QStringLiteral("hook"), hook},
                     {QStringLiteral("hookInstance"), QStringLiteral("d1577c69-dfbe-44ad-ba6d-3e05e953b2ea")},
                     {QStringLiteral("context"), context}};
    // Without medications there is no prefetch member at all, not an empty bundle.
    if (medications)
        root.insert(QStringLiteral("prefetch"), QJsonObject{{QStringLiteral("medications"), bundle(*medications)}});
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

struct Pack {
    QString ttt;
    QString name;
};

// Fixture that starts a fresh server for each test; tests that need other server options call
// start again with them.
class CdsHttp : public ::testing::Test {
protected:
    void SetUp() override { start({}); }

    // The server is given service.get(), so it is dropped before the service is replaced. The
    // database is opened once and kept across restarts.
    void start(const CdsServerOptions &serverOptions)
    {
        server.reset();
        service.reset();
        if (!db.isOpen()) {
            QString error;
            ASSERT_TRUE(openDatabaseFile(db, sampleDb, Database::ReadOnly, &error)) << error.toStdString();
        }
        CdsOptions options;
        // The reference date is read from the sample file's name, which is why the card source
        // label names that date.
        options.referenceDate = databaseVersionOf(QStringLiteral("qmt20261201.mdb"));
        service = std::make_unique<CdsService>(&db, options);
        CdsServerOptions o = serverOptions;
        // The log hook always goes to this fixture, replacing any log set in serverOptions, so
        // every request line is kept for checks.
        o.log = [this](const QString &line) { log << line; };
        server = std::make_unique<CdsHttpServer>(service.get(), o);
        QString error;
        // Port 0 lets the system pick a free port; listenOn returns 0 on failure and fills error.
        port = server->listenOn(QHostAddress::LocalHost, 0, &error);
        ASSERT_NE(port, 0) << error.toStdString();
    }

    // The first pack with a TTT code of an ATC code.
    Pack pack(const QString &atcCode)
    {
        Query q(&db);
        EXPECT_TRUE(q.open(QStringLiteral("select TTT_OEP, GY_NEV from GY_GYOGYSZER where ATC_QMT = ") + quotedStr(atcCode)
                           + QStringLiteral(" and TTT_OEP <> '' order by QMT_ID")));
        EXPECT_FALSE(q.eof()) << atcCode.toStdString();
        return {q.asString(QStringLiteral("TTT_OEP")), q.asString(QStringLiteral("GY_NEV")).trimmed()};
    }

    // Each call uses a new connection, so posts never share a socket with other requests.
    HttpReply post(const QString &service, const QByteArray &body, const QList<QPair<QByteArray, QByteArray>> &headers = {})
    {
        HttpConnection c(port);
        return c.request("POST", "/cds-services/" + service.toUtf8(), body, headers);
    }

    // Fails the check on any status but 200; a reply without "cards" gives an empty array.
    QJsonArray cards(const QString &hook, const QList<QJsonObject> &drafts, const QStringList &selections = {},
                     const QList<QJsonObject> *medications = nullptr)
    {
        const HttpReply r = post(hook, hookBody(hook, drafts, selections, medications));
        EXPECT_EQ(r.status, 200) << r.body.toStdString();
        return r.json().value(QStringLiteral("cards")).toArray();
    }

    Database db;
    std::unique_ptr<CdsService> service;
    std::unique_ptr<CdsHttpServer> server;
    quint16 port = 0;
    QStringList log;
};

// Reads extension.tavrex.<field>; a number is turned into text so the numeric level and the text
// pair can both be compared as strings.
QString tavrexLevel(const QJsonObject &card, const char *field)
{
    const QJsonValue v = card.value(QStringLiteral("extension")).toObject().value(QStringLiteral("tavrex")).toObject().value(
        QLatin1String(field));
    return v.isDouble() ? QString::number(v.toInt()) : v.toString();
}

} // namespace

// Discovery lists exactly the two hooks, each with id equal to its hook name, a title, a
// description and a prefetch template for the patient's active medications.
TEST_F(CdsHttp, DiscoveryListsBothHooksWithTheMedicationsPrefetch)
{
    HttpConnection c(port);
    const HttpReply r = c.request("GET", "/cds-services");
    ASSERT_EQ(r.status, 200);
    EXPECT_TRUE(r.header("Content-Type").startsWith("application/json"));
    const QJsonArray services = r.json().value(QStringLiteral("services")).toArray();
    ASSERT_EQ(services.size(), 2);
    QStringList hooks;
    for (const QJsonValue &v : services) {
        const QJsonObject s = v.toObject();
        hooks << s.value(QStringLiteral("hook")).toString();
        EXPECT_EQ(s.value(QStringLiteral("id")).toString(), s.value(QStringLiteral("hook")).toString());
        EXPECT_TRUE(s.value(QStringLiteral("title")).toString().contains(QStringLiteral("kölcsönhatás")));
        EXPECT_FALSE(s.value(QStringLiteral("description")).toString().isEmpty());
        const QString prefetch = s.value(QStringLiteral("prefetch")).toObject().value(QStringLiteral("medications")).toString();
        EXPECT_EQ(prefetch, QStringLiteral("MedicationRequest?patient={{context.patientId}}&status=active"));
    }
    EXPECT_EQ(hooks, (QStringList{QStringLiteral("order-select"), QStringLiteral("order-sign")}));
    // The same connection stays open for the next request.
    EXPECT_FALSE(r.closed);
    EXPECT_EQ(c.request("GET", "/cds-services").status, 200);
    // The two requests on one connection give two log lines, each ending with method, path, status
    // and a time in milliseconds.
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].contains(QRegularExpression(QStringLiteral(" GET /cds-services 200 [0-9.]+ ms$")))) << log[0].toStdString();
}

TEST_F(CdsHttp, OrderSignNamesBothMedicinesWithTheIndicatorOfTheLevel)
{
    // Warfarin with clarithromycin is expected to be critical and with amoxicillin a warning; the
    // engine's level decides whether that holds for the data.
    const Pack warfarin = pack(QStringLiteral("B01AA03"));
    const Pack clarithromycin = pack(QStringLiteral("J01FA09"));
    const Pack amoxicillin = pack(QStringLiteral("J01CA04"));
    struct Case {
        Pack other;
        const char *indicator;
    } cases[] = {{clarithromycin, "critical"}, {amoxicillin, "warning"}};
    for (const Case &c : cases) {
        InteractionEngine engine(&db);
        const InteractionCheck check = engine.getInteractions({warfarin.ttt, c.other.ttt});
        ASSERT_FALSE(check.results.isEmpty());
        // The level is the first three characters of the engine's first result; for example
        // "003_..." gives 3, and a level below 4 must map to "critical".
        const int level = check.results.first().left(3).toInt();
        EXPECT_EQ(level < 4, QLatin1String(c.indicator) == QLatin1String("critical")) << level;

        const QJsonArray list = cards(QStringLiteral("order-sign"), {medicationRequest(QStringLiteral("a"), ttt, warfarin.ttt),
                                                                     medicationRequest(QStringLiteral("b"), ttt, c.other.ttt)});
        // Two drafts that interact give exactly one card for their pair.
        ASSERT_EQ(list.size(), 1);
        const QJsonObject card = list[0].toObject();
        const QString summary = card.value(QStringLiteral("summary")).toString();
        EXPECT_TRUE(summary.contains(warfarin.name)) << summary.toStdString();
        EXPECT_TRUE(summary.contains(c.other.name)) << summary.toStdString();
        EXPECT_LE(summary.size(), 140);
        EXPECT_EQ(card.value(QStringLiteral("indicator")).toString(), QLatin1String(c.indicator));
        EXPECT_EQ(tavrexLevel(card, "level"), QString::number(level));
        Query q(&db);
        // The level's name from INT_LEVEL must appear in both the summary and the detail, so the
        // cards take their wording from the database.
        ASSERT_TRUE(q.open(QStringLiteral("select LEVEL_TXT from INT_LEVEL where LEVEL_ID = ") + QString::number(level)));
        const QString levelName = q.asString(QStringLiteral("LEVEL_TXT"));
        EXPECT_TRUE(summary.contains(levelName)) << summary.toStdString();
        const QString detail = card.value(QStringLiteral("detail")).toString();
        EXPECT_TRUE(detail.contains(levelName)) << detail.toStdString();
        EXPECT_TRUE(detail.contains(QStringLiteral("**Hatás és szakirodalom:**"))) << detail.toStdString();
        EXPECT_EQ(card.value(QStringLiteral("source")).toObject().value(QStringLiteral("label")).toString(),
                  QStringLiteral("Tavrex (referenciaadatbázis: 2026.12.01)"));
    }
}

// With three drafts, order-select only answers for pairs that include a selected order.
TEST_F(CdsHttp, OrderSelectAnswersOnlyForTheSelectedOrders)
{
    const Pack warfarin = pack(QStringLiteral("B01AA03"));
    const Pack clarithromycin = pack(QStringLiteral("J01FA09"));
    const Pack ibuprofen = pack(QStringLiteral("M01AE01"));
    const QList<QJsonObject> drafts{medicationRequest(QStringLiteral("w"), ttt, warfarin.ttt),
                                    medicationRequest(QStringLiteral("c"), ttt, clarithromycin.ttt),
                                    medicationRequest(QStringLiteral("i"), ttt, ibuprofen.ttt)};
    // All three interact with warfarin; order-sign answers both pairs.
    EXPECT_EQ(cards(QStringLiteral("order-sign"), drafts).size(), 2);
    // Selecting ibuprofen gives only its pair with warfarin. Selecting warfarin gives both of its
    // pairs, and a selection that names no draft gives no card.
    const QJsonArray selectIbuprofen = cards(QStringLiteral("order-select"), drafts, {QStringLiteral("MedicationRequest/i")});
    ASSERT_EQ(selectIbuprofen.size(), 1);
    const QString summary = selectIbuprofen[0].toObject().value(QStringLiteral("summary")).toString();
    EXPECT_TRUE(summary.contains(ibuprofen.name) && summary.contains(warfarin.name)) << summary.toStdString();
    EXPECT_FALSE(summary.contains(clarithromycin.name));
    EXPECT_EQ(cards(QStringLiteral("order-select"), drafts, {QStringLiteral("MedicationRequest/w")}).size(), 2);
    EXPECT_EQ(cards(QStringLiteral("order-select"), drafts, {QStringLiteral("MedicationRequest/none")}).size(), 0);
}

// Medications from the prefetch take part only when active and only in pairs with a draft order.
TEST_F(CdsHttp, ThePatientsActiveMedicationsTakePart)
{
    const Pack warfarin = pack(QStringLiteral("B01AA03"));
    const Pack clarithromycin = pack(QStringLiteral("J01FA09"));
    const Pack ibuprofen = pack(QStringLiteral("M01AE01"));
    const QList<QJsonObject> drafts{medicationRequest(QStringLiteral("c"), ttt, clarithromycin.ttt)};
    // Clarithromycin alone gives no card, so the card that comes later must come from the
    // prefetch.
    EXPECT_EQ(cards(QStringLiteral("order-sign"), drafts).size(), 0);
    const QList<QJsonObject> active{medicationRequest(QStringLiteral("w"), ttt, warfarin.ttt, QStringLiteral("active")),
                                    medicationRequest(QStringLiteral("i"), ttt, ibuprofen.ttt, QStringLiteral("active"))};
    // Warfarin with the new clarithromycin; warfarin with ibuprofen is no news.
    const QJsonArray list = cards(QStringLiteral("order-sign"), drafts, {}, &active);
    ASSERT_EQ(list.size(), 1);
    const QString summary = list[0].toObject().value(QStringLiteral("summary")).toString();
    EXPECT_TRUE(summary.contains(warfarin.name) && summary.contains(clarithromycin.name)) << summary.toStdString();
    // A stopped medication does not.
    const QList<QJsonObject> stopped{medicationRequest(QStringLiteral("w"), ttt, warfarin.ttt, QStringLiteral("stopped"))};
    EXPECT_EQ(cards(QStringLiteral("order-sign"), drafts, {}, &stopped).size(), 0);
}

// An ATC coding stands for the packs that carry the code, so the pair with clarithromycin still
// gives a critical card.
TEST_F(CdsHttp, AnAtcCodeStandsForThePacksCarryingIt)
{
    const Pack clarithromycin = pack(QStringLiteral("J01FA09"));
    const QJsonArray list = cards(QStringLiteral("order-sign"), {medicationRequest(QStringLiteral("a"), atc, QStringLiteral("B01AA03")),
                                                                 medicationRequest(QStringLiteral("b"), ttt, clarithromycin.ttt)});
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].toObject().value(QStringLiteral("indicator")).toString(), QStringLiteral("critical"));
    EXPECT_TRUE(list[0].toObject().value(QStringLiteral("summary")).toString().contains(QStringLiteral("warfarin")));
}

// Codes that match nothing give one info card after the interaction cards. Its unknownCodes list
// follows draft order: TTT and ATC codes with their system's short name, other systems as
// system|code, and an entry without any coding as its resource reference.
TEST_F(CdsHttp, UnknownCodesGiveOneInfoCardListingThem)
{
    const Pack warfarin = pack(QStringLiteral("B01AA03"));
    const Pack amoxicillin = pack(QStringLiteral("J01CA04"));
    QJsonObject noCoding{{QStringLiteral("resourceType"), QStringLiteral("MedicationRequest")}, {QStringLiteral("id"), QStringLiteral("free")}};
    const QJsonArray list = cards(QStringLiteral("order-sign"),
                                  {medicationRequest(QStringLiteral("a"), ttt, warfarin.ttt),
                                   medicationRequest(QStringLiteral("b"), ttt, QStringLiteral("999999999")),
                                   medicationRequest(QStringLiteral("c"), atc, QStringLiteral("Z99ZZ99")),
                                   medicationRequest(QStringLiteral("d"), QStringLiteral("http://snomed.info/sct"), QStringLiteral("1234")),
                                   medicationRequest(QStringLiteral("e"), ttt, QStringLiteral("12345")), noCoding,
                                   medicationRequest(QStringLiteral("f"), ttt, amoxicillin.ttt)});
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].toObject().value(QStringLiteral("indicator")).toString(), QStringLiteral("warning"));
    const QJsonObject info = list[1].toObject();
    EXPECT_EQ(info.value(QStringLiteral("indicator")).toString(), QStringLiteral("info"));
    const QJsonArray unknown = info.value(QStringLiteral("extension")).toObject().value(QStringLiteral("tavrex")).toObject().value(
        QStringLiteral("unknownCodes")).toArray();
    EXPECT_EQ(unknown.toVariantList(),
              (QVariantList{QStringLiteral("999999999 (TTT)"), QStringLiteral("Z99ZZ99 (ATC)"), QStringLiteral("http://snomed.info/sct|1234"),
                            QStringLiteral("12345 (TTT)"), QStringLiteral("MedicationRequest/free")}));
    EXPECT_TRUE(info.value(QStringLiteral("detail")).toString().contains(QStringLiteral("999999999")));
    EXPECT_LE(info.value(QStringLiteral("summary")).toString().size(), 140);
}

// With no interaction the body is exactly an empty cards array, and nothing else.
TEST_F(CdsHttp, NoInteractionGivesAnEmptyCardList)
{
    const Pack amoxicillin = pack(QStringLiteral("J01CA04"));
    const Pack ibuprofen = pack(QStringLiteral("M01AE01"));
    InteractionEngine engine(&db);
    ASSERT_TRUE(engine.getInteractions({amoxicillin.ttt, ibuprofen.ttt}).results.isEmpty());
    const HttpReply r = post(QStringLiteral("order-sign"), hookBody(QStringLiteral("order-sign"),
                                                                    {medicationRequest(QStringLiteral("a"), ttt, amoxicillin.ttt),
                                                                     medicationRequest(QStringLiteral("b"), ttt, ibuprofen.ttt)}));
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.body, QByteArray("{\"cards\":[]}"));
}

TEST_F(CdsHttp, BadRequestsAreRefusedWithTheirStatus)
{
    const QByteArray valid = hookBody(QStringLiteral("order-sign"), {});
    // nested(depth) puts depth-1 nested arrays under the outer object. For example, nested(64) is
    // the object plus 63 arrays, 64 levels; the context branch goes only 3 deep.
    auto nested = [](int depth) {
        return QByteArray(R"({"hook":"order-sign","context":{"draftOrders":{"entry":[]}},"x":)") + QByteArray(depth - 1, '[')
            + QByteArray(depth - 1, ']') + "}";
    };
    QList<QJsonObject> many;
    // 201 orders go past the order limit; mid(1) drops one, and 200 are accepted.
    for (int i = 0; i < 201; ++i)
        many << medicationRequest(QString::number(i), ttt, QStringLiteral("123456789"));
    QByteArray large = valid;
    // The spaces go in just after the opening brace, so the JSON stays valid and only its size of
    // over 1 MiB can cause the 413.
    large.insert(1, QByteArray(1024 * 1024, ' '));
    struct Case {
        const char *name;
        QByteArray method;
        QByteArray path;
        QByteArray body;
        int status;
    } cases[] = {
        {"valid", "POST", "/cds-services/order-sign", valid, 200},
        {"not JSON", "POST", "/cds-services/order-sign", "{\"hook\": ", 400},
        {"not an object", "POST", "/cds-services/order-sign", "[1, 2]", 400},
        {"64 levels", "POST", "/cds-services/order-sign", nested(64), 200},
        {"65 levels", "POST", "/cds-services/order-sign", nested(65), 400},
        {"deeply nested", "POST", "/cds-services/order-sign", QByteArray(100000, '['), 400},
        {"brackets in a string", "POST", "/cds-services/order-sign",
         R"({"hook":"order-sign","context":{"draftOrders":{}},"x":")" + QByteArray(100, '[') + "\\\"\"}", 200},
        {"201 orders", "POST", "/cds-services/order-sign", hookBody(QStringLiteral("order-sign"), many), 400},
        {"200 orders", "POST", "/cds-services/order-sign", hookBody(QStringLiteral("order-sign"), many.mid(1)), 200},
        {"no hook", "POST", "/cds-services/order-sign", R"({"context":{"draftOrders":{}}})", 400},
        {"other hook", "POST", "/cds-services/order-sign", R"({"hook":"order-select","context":{"draftOrders":{},"selections":[]}})", 400},
        {"no context", "POST", "/cds-services/order-sign", R"({"hook":"order-sign"})", 400},
        {"no draft orders", "POST", "/cds-services/order-sign", R"({"hook":"order-sign","context":{}})", 400},
        {"no selections", "POST", "/cds-services/order-select", R"({"hook":"order-select","context":{"draftOrders":{}}})", 400},
        {"over 1 MiB", "POST", "/cds-services/order-sign", large, 413},
        {"unknown service", "POST", "/cds-services/patient-view", valid, 404},
        {"outside the services", "GET", "/", {}, 404},
        {"GET a service", "GET", "/cds-services/order-sign", {}, 405},
        {"POST the list", "POST", "/cds-services", valid, 405},
        {"DELETE a service", "DELETE", "/cds-services/order-select", {}, 405},
    };
    // Each case gets a new connection. Every error reply must carry an "error" text, and a 405
    // must also name the allowed methods in Allow.
    for (const Case &c : cases) {
        HttpConnection connection(port);
        const HttpReply r = connection.request(c.method, c.path, c.body);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.body.left(200).toStdString();
        if (c.status >= 400) {
            EXPECT_FALSE(r.json().value(QStringLiteral("error")).toString().isEmpty()) << c.name;
        }
        if (c.status == 405) {
            EXPECT_FALSE(r.header("Allow").isEmpty()) << c.name;
        }
    }
    // The text "order-select\"," would only come from a request body, so finding it in the log
    // would mean a body was logged.
    for (const QString &line : log)
        EXPECT_FALSE(line.contains(QStringLiteral("order-select\","))) << "a body in the log";
}

// The request announces 64 MiB and sends 3 MiB. The server answers 413 with Connection: close
// before the body ends, and then still answers a new connection.
TEST_F(CdsHttp, AHugeBodyIsRefusedBeforeItIsRead)
{
    HttpConnection c(port);
    ASSERT_TRUE(c.connected());
    // Announced as 64 MiB; the answer comes after the first megabytes.
    QByteArray head = "POST /cds-services/order-sign HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                      "Content-Length: 67108864\r\n\r\n";
    const HttpReply r = c.raw(head + QByteArray(3 * 1024 * 1024, ' '));
    EXPECT_EQ(r.status, 413);
    EXPECT_EQ(r.header("Connection"), "close");
    EXPECT_TRUE(r.closed);
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.last().contains(QStringLiteral(" POST /cds-services/order-sign 413 "))) << log.last().toStdString();
    // The server goes on answering.
    HttpConnection next(port);
    EXPECT_EQ(next.request("GET", "/cds-services").status, 200);
}

// The head alone, with Expect: 100-continue, gets an interim 100 reply. The body sent next gets
// the cards, and the same connection then serves a plain request.
TEST_F(CdsHttp, AnExpectContinueRequestIsToldToGoOnAndGetsItsCards)
{
    const Pack warfarin = pack(QStringLiteral("B01AA03"));
    const Pack clarithromycin = pack(QStringLiteral("J01FA09"));
    const QByteArray body = hookBody(QStringLiteral("order-sign"), {medicationRequest(QStringLiteral("a"), ttt, warfarin.ttt),
                                                                   medicationRequest(QStringLiteral("b"), ttt, clarithromycin.ttt)});
    const auto head = [](qint64 length) {
        return "POST /cds-services/order-sign HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
               "Expect: 100-continue\r\nContent-Length: " + QByteArray::number(length) + "\r\n\r\n";
    };
    // The client waits for the go-ahead before it sends the body.
    HttpConnection c(port);
    const HttpReply interim = c.raw(head(body.size()));
    EXPECT_EQ(interim.status, 100);
    const HttpReply r = c.raw(body);
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const QJsonArray list = r.json().value(QStringLiteral("cards")).toArray();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].toObject().value(QStringLiteral("indicator")).toString(), QStringLiteral("critical"));
    // The connection serves the next request, which needs no go-ahead.
    EXPECT_EQ(c.request("GET", "/cds-services").status, 200);

    // A body over the limit is refused at once instead.
    HttpConnection large(port);
    // A length over cdsMaxBodyBytes is refused with 413 and the connection is closed, with no 100
    // sent first.
    const HttpReply refused = large.raw(head(cdsMaxBodyBytes + 1));
    EXPECT_EQ(refused.status, 413);
    EXPECT_TRUE(refused.closed);
}

// With a 300 ms idle timeout, for 1.2 seconds the busy connection makes a request every 100 ms and
// stays open. The silent one and the one with an unfinished request head are closed; once the busy
// one stops, it is closed within 3 seconds.
TEST_F(CdsHttp, AnIdleConnectionIsClosedABusyOneIsNot)
{
    CdsServerOptions o;
    o.idleTimeoutMs = 300;
    start(o);
    HttpConnection silent(port);
    HttpConnection busy(port);
    ASSERT_TRUE(silent.connected());
    HttpConnection halfway(port);
    halfway.send("POST /cds-services/order-sign HTTP/1.1\r\nHost: x\r\n");
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 1200) {
        ASSERT_EQ(busy.request("GET", "/cds-services").status, 200);
        QTest::qWait(100);
    }
    EXPECT_FALSE(silent.connected());
    EXPECT_FALSE(halfway.connected());
    EXPECT_TRUE(busy.connected());
    // Once it falls silent it goes too.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !busy.connected(); }, 3000));
}

// With room for two connections, a third gets 503 with an error text and is closed. After the
// first closes, fresh connections are tried until one gets 200, since the server notices the close
// only later.
TEST_F(CdsHttp, BeyondTheConnectionLimitANewConnectionIsTurnedAway)
{
    CdsServerOptions o;
    o.maxConnections = 2;
    start(o);
    auto first = std::make_unique<HttpConnection>(port);
    HttpConnection second(port);
    ASSERT_EQ(first->request("GET", "/cds-services").status, 200);
    ASSERT_EQ(second.request("GET", "/cds-services").status, 200);
    HttpConnection third(port);
    const HttpReply r = third.request("GET", "/cds-services");
    EXPECT_EQ(r.status, 503);
    EXPECT_TRUE(r.closed);
    EXPECT_FALSE(r.json().value(QStringLiteral("error")).toString().isEmpty());
    // A closed connection makes room again.
    first.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return HttpConnection(port).request("GET", "/cds-services").status == 200; }, 3000));
}

// With a token set, both the hook and discovery need "Bearer" and the exact token. A token off by
// one character, one character longer, sent under another scheme or with no scheme gets 401 with a
// Bearer WWW-Authenticate header.
TEST_F(CdsHttp, WithATokenEveryRequestNeedsIt)
{
    CdsServerOptions o;
    o.token = "s3cret-token";
    start(o);
    const QByteArray body = hookBody(QStringLiteral("order-sign"), {});
    struct Case {
        const char *name;
        QList<QPair<QByteArray, QByteArray>> headers;
        int status;
    } cases[] = {
        {"none", {}, 401},
        {"wrong", {{"Authorization", "Bearer s3cret-tokem"}}, 401},
        {"longer", {{"Authorization", "Bearer s3cret-token2"}}, 401},
        {"not bearer", {{"Authorization", "Basic s3cret-token"}}, 401},
        {"bare", {{"Authorization", "s3cret-token"}}, 401},
        {"right", {{"Authorization", "Bearer s3cret-token"}}, 200},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(post(QStringLiteral("order-sign"), body, c.headers).status, c.status) << c.name;
        HttpConnection connection(port);
        const HttpReply discovery = connection.request("GET", "/cds-services", {}, c.headers);
        EXPECT_EQ(discovery.status, c.status) << c.name;
        if (c.status == 401) {
            EXPECT_TRUE(discovery.header("WWW-Authenticate").startsWith("Bearer")) << c.name;
        }
    }
    // constantTimeEquals gives false for different texts of equal length and for an empty one.
    EXPECT_TRUE(constantTimeEquals("abc", "abc"));
    EXPECT_FALSE(constantTimeEquals("abc", "abd"));
    EXPECT_FALSE(constantTimeEquals("abc", ""));
}

// Without corsOrigins, no Access-Control-Allow-Origin header is sent and OPTIONS gets 405.
TEST_F(CdsHttp, CorsHeadersOnlyForTheOriginsOfTheSetting)
{
    HttpConnection plain(port);
    EXPECT_TRUE(plain.request("GET", "/cds-services", {}, {{"Origin", "https://ehr.example"}})
                    .header("Access-Control-Allow-Origin").isEmpty());
    EXPECT_EQ(plain.request("OPTIONS", "/cds-services/order-sign", {}, {{"Origin", "https://ehr.example"}}).status, 405);

    CdsServerOptions o;
    o.corsOrigins = QStringList{QStringLiteral("https://ehr.example")};
    o.token = "t";
    start(o);
    HttpConnection c(port);
    // The preflight carries no Authorization and still gets 204 with the origin echoed and
    // Authorization among the allowed headers; an origin not in the list gets no header.
    const HttpReply preflight = c.request("OPTIONS", "/cds-services/order-sign", {},
                                          {{"Origin", "https://ehr.example"}, {"Access-Control-Request-Method", "POST"}});
    EXPECT_EQ(preflight.status, 204);
    EXPECT_EQ(preflight.header("Access-Control-Allow-Origin"), "https://ehr.example");
    EXPECT_TRUE(preflight.header("Access-Control-Allow-Headers").contains("Authorization"));
    const HttpReply get = c.request("GET", "/cds-services", {}, {{"Origin", "https://ehr.example"}, {"Authorization", "Bearer t"}});
    EXPECT_EQ(get.status, 200);
    EXPECT_EQ(get.header("Access-Control-Allow-Origin"), "https://ehr.example");
    EXPECT_TRUE(c.request("GET", "/cds-services", {}, {{"Origin", "https://other.example"}, {"Authorization", "Bearer t"}})
                    .header("Access-Control-Allow-Origin").isEmpty());
}

// The fixed seed gives the same lists each run. Twenty rounds of 2 to 13 codes are drawn, with
// repeats possible. Each round runs tavrex-cli, keeps the first level per pair, and needs the
// cards to give exactly the same pairs and levels.
TEST_F(CdsHttp, CardsCarryThePairsAndLevelsOfTheCommandLineCheck)
{
    Query q(&db);
    ASSERT_TRUE(q.open(QStringLiteral("select TTT_OEP from GY_GYOGYSZER where TTT_OEP <> '' order by QMT_ID")));
    QStringList codes;
    for (; !q.eof(); q.next())
        codes << q.asString(QStringLiteral("TTT_OEP"));
    ASSERT_GT(codes.size(), 50);
    QRandomGenerator random(39);
    int pairs = 0;
    for (int round = 0; round < 20; ++round) {
        QStringList list;
        // bounded(12) gives 0 to 11, so n runs from 2 to 13.
        const int n = 2 + int(random.bounded(12));
        for (int i = 0; i < n; ++i)
            list << codes[int(random.bounded(qsizetype(codes.size())))];
        QProcess cli;
        cli.start(QStringLiteral(TAVREX_BIN_DIR "/tavrex-cli"),
                  QStringList{QStringLiteral("interactions"), QStringLiteral("--db"), sampleDb, QStringLiteral("--json"),
                              QStringLiteral("--")} + list);
        ASSERT_TRUE(cli.waitForFinished(60000));
        ASSERT_EQ(cli.exitCode(), 0);
        QMap<QString, int> expected; // pair -> level of its first (most severe) entry
        for (const QJsonValue &v : QJsonDocument::fromJson(cli.readAllStandardOutput()).object().value(QStringLiteral("results")).toArray()) {
            const QJsonObject e = v.toObject();
            if (!expected.contains(e.value(QStringLiteral("pair")).toString()))
                expected.insert(e.value(QStringLiteral("pair")).toString(), e.value(QStringLiteral("level")).toInt());
        }
        QList<QJsonObject> drafts;
        for (int i = 0; i < list.size(); ++i)
            drafts << medicationRequest(QString::number(i), ttt, list[i]);
        QMap<QString, int> got;
        for (const QJsonValue &v : cards(QStringLiteral("order-sign"), drafts)) {
            const QJsonObject card = v.toObject();
            const int level = tavrexLevel(card, "level").toInt();
            got.insert(tavrexLevel(card, "pair"), level);
            // The indicator must agree with the level: critical below 4, warning otherwise.
            EXPECT_EQ(card.value(QStringLiteral("indicator")).toString(),
                      level < 4 ? QStringLiteral("critical") : QStringLiteral("warning"));
            EXPECT_LE(card.value(QStringLiteral("summary")).toString().size(), 140);
        }
        EXPECT_EQ(got, expected) << "round " << round << ": " << list.join(QLatin1Char(' ')).toStdString();
        pairs += int(expected.size());
    }
    EXPECT_GT(pairs, 10); // the lists found interactions to compare
}

// serve-cds on port 0 reports the port it took on standard error. The test answers two requests,
// then sends SIGTERM and expects a normal exit with code 0, a log line for each request, no body
// text and a closing "stopped" line.
TEST(CdsCommand, ServesLogsAndStopsOnSigterm)
{
    QProcess p;
    p.start(QStringLiteral(TAVREX_BIN_DIR "/tavrex-cli"),
            {QStringLiteral("serve-cds"), QStringLiteral("--db"), sampleDb, QStringLiteral("--port"), QStringLiteral("0")});
    ASSERT_TRUE(p.waitForStarted());
    QString err;
    const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)/cds-services"));
    QRegularExpressionMatch m;
    (void)QTest::qWaitFor([&] {
        err += QString::fromUtf8(p.readAllStandardError());
        m = listening.match(err);
        return m.hasMatch();
    }, 30000);
    ASSERT_TRUE(m.hasMatch()) << err.toStdString();
    {
        HttpConnection c(quint16(m.captured(1).toUInt()));
        EXPECT_EQ(c.request("GET", "/cds-services").status, 200);
        EXPECT_EQ(c.request("POST", "/cds-services/order-sign", R"({"hook":"order-sign","context":{"draftOrders":{}}})").status, 200);
    }
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    err += QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral(" GET /cds-services 200 "))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral(" POST /cds-services/order-sign 200 "))) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("draftOrders")));
    EXPECT_TRUE(err.trimmed().endsWith(QStringLiteral("serve-cds: stopped"))) << err.toStdString();
}

// Binding to every address without a token file makes serve-cds exit with code 1 and say that the
// token file is needed.
TEST(CdsCommand, ANonLoopbackAddressNeedsAToken)
{
    QProcess p;
    p.start(QStringLiteral(TAVREX_BIN_DIR "/tavrex-cli"),
            {QStringLiteral("serve-cds"), QStringLiteral("--db"), sampleDb, QStringLiteral("--bind"), QStringLiteral("0.0.0.0"),
             QStringLiteral("--port"), QStringLiteral("0")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("needs --token-file")));
}
