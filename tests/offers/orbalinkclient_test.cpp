// Every command of the offers window through the real socket to the
// stand-in client, and the client's answers back into the window's data.
#include "offers/orbalinksession.h"

#include "core/settings.h"
#include "offers/fakeclient.h"
#include "offers/offerfixture.h"

#include "support/qtprinters.h"

#include <gtest/gtest.h>

using namespace tavrex;
using namespace tavrex::test;

namespace {

// Builds one client message block: the header "APIMESSAGETYPE=<type>=<line count>", then the lines
// joined by CRLF, with no trailing CRLF. Callers therefore put "\r\n" between blocks they
// concatenate. For example, block("PLEASEWAITFILE", {path}) gives
// "APIMESSAGETYPE=PLEASEWAITFILE=1\r\n" followed by the path.
QByteArray block(const QString &type, const QStringList &lines)
{
    return ("APIMESSAGETYPE=" + type + "=" + QString::number(lines.size()) + "\r\n" + lines.join("\r\n")).toUtf8();
}

// The messages after the first n, without the receiving socket.
QStringList sentSince(const FakeClient &client, int n)
{
    QStringList texts;
    // The client records each message with "\t@" and the receiver name appended; section keeps
    // only what comes before the first "\t@".
    for (const QString &line : client.received().mid(n))
        texts << line.section("\t@", 0, 0);
    return texts;
}

} // namespace

TEST(OrbalinkClient, EveryCommandReachesTheClientAndItsAnswersComeBack)
{
    FakeClient client;
    QTemporaryDir page;
    writeFile(page.path() + "/wait.htm", "<p>Kérem várjon</p>");
    // Each "reply" entry answers the named command with a file's content, and "quit" ends the
    // client on CLOSECLIENT. The files are filled in just below, before the session starts.
    client.script({"reply GETSETTINGS settings.txt", "reply GETPLEASEWAITFILE wait.txt",
                   "reply CALLFOROFFERSFROMDOCTORREQUEST offers.txt", "reply SHOWSHIPPINGORDER shipping.txt",
                   "reply STOREORDER delivered.txt", "quit CLOSECLIENT"});
    // "storedreservation=P2" is what later sets reservationPharmacy, and regstartnode is the value
    // the test waits for.
    client.file("settings.txt", block("GETSETTINGS", {"Appearance\\regstartnode=Software\\QMT\\Orbalink\\",
                                                      "storedreservation=P2"}));
    client.file("wait.txt", block("PLEASEWAITFILE", {page.path() + "/wait.htm"}));
    // Three blocks go in one reply, joined by CRLF because block() leaves none at its end. The
    // prescribed and substitute lists arrive together with the offers.
    client.file("offers.txt", block("PRESCRIBEDPRODUCTS", {"OEP_TTT|1.0|111"}) + "\r\n"
                                  + block("SUBSTITUTEPRODUCTS", {"OEP_TTT|1.0|222"}) + "\r\n"
                                  + block("RECEIVEDOFFERS", offerLines()));
    // These two answers are plain key lines, not APIMESSAGETYPE blocks.
    client.file("shipping.txt", "SHOWSHIPPINGORDER_FORMRESULT=\r\nPHARMACYID=P1\r\nNEEDSHIPPING=TRUE");
    client.file("delivered.txt", "DeliveryStatus=ACCEPT");

    OrbalinkSession::Options options;
    options.clientServerName = client.serverName();
    options.receiverName = client.receiverName();
    OrbalinkSession session(options);
    QStringList questions;
    bool answer = false;
    // Every question is recorded. beforeShow gets "4242" as the dialog's handle, which later
    // commands send as bringToFrontFormHandle. The answer is the shared flag, false here.
    session.ui.ask = [&](const QString &q, const std::function<void(const QString &)> &beforeShow) {
        questions << q;
        beforeShow("4242");
        return answer;
    };
    // Commands sent without a visible dialog use this handle instead, as SHOWRESERVATIONORDER with
    // 77 shows.
    session.ui.hiddenDialogHandle = [] { return QStringLiteral("77"); };
    QStringList opened;
    session.ui.openUrl = [&](const QString &url) { opened << url; };

    // Creation starts the client; settings and the please-wait page arrive.
    session.create();
    // Settings and the wait page arrive asynchronously, so the test polls for each for up to 5 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session.connector().pleaseWaitFile.isEmpty(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.settings().regstartnode == "Software\\QMT\\Orbalink\\"; }, 5000));
    EXPECT_EQ(session.reservationPharmacy, "P2");
    // Values are sent as key lines separated by literal \r\n; the check below matches only the
    // first two.
    session.setLoginDefaults("QMT_INFO", "Dr. Teszt Elek", "", "", "", "", "", "", "", "");
    // The grid built later ends each pharmacy's buttons with a print button, as checked after the
    // offers arrive.
    EXPECT_TRUE(session.settings().showprintintop);
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.received().join('\n').contains("setLoginDefaults="); }, 5000));
    EXPECT_TRUE(client.received().join('\n').contains(
        "setLoginDefaults=clientSoftwareId=QMT_INFO\\r\\ndoctorFullName=Dr. Teszt Elek\\r\\n"));

    // A new request: offers arrive, the grid is built.
    int n = int(client.received().size());
    session.newRequest("111");
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.panel() == OrbalinkSession::Panel::offers; }, 5000));
    // newRequest clears the patient first, then asks for offers with amount 1 and title ALT for
    // the given TTT code.
    EXPECT_EQ(sentSince(client, n), QStringList({"newPatient=", "callForOffersFromDoctorRequest=ttt=111\\r\\namount=1\\r\\ntitle=ALT"}));
    EXPECT_EQ(session.lbSubstituteProductId, QStringList({"OEP_TTT|1.0|222"}));
    ASSERT_EQ(session.grid().rowCount(), 6);
    EXPECT_EQ(session.grid().buttons(4).last().kind, HeaderButtonKind::print);

    // Toolbar, pharmacy buttons, menus.
    session.amountChanged(3, 2);
    n = int(client.received().size());
    session.showFindPharmacy();
    session.showSpc();
    session.pharmacyInfo(4);
    session.printOrders(5);
    session.reserve(5);
    session.showAnotherProducts(3);
    session.whereToBuy();
    session.anotherProduct();
    session.selectRow(5);
    session.offersFromAllPharmacies();
    session.storeProducts();
    // waitForReceived waits until that many messages have arrived in total, so n + 15 covers
    // exactly the fifteen listed below.
    ASSERT_TRUE(client.waitForReceived(n + 15));
    // Order items write tabs and CRLF as literal backslash sequences. p1 is P1's item for row 3,
    // and p2 is P2's, whose price differs by one.
    const QString p1 = "orderedItem=productID=OEP_TTT|1.0|111\\t amount=2\\t productName=Alfa 5 mg\\t "
                       "productPackSize=30x\\t title=ALT\\t price=1233\\t osszar=2466\\r\\n";
    const QString p2 = "orderedItem=productID=OEP_TTT|1.0|111\\t amount=2\\t productName=Alfa 5 mg\\t "
                       "productPackSize=30x\\t title=ALT\\t price=1234\\t osszar=2468\\r\\n";
    // Column 4 is P1 and column 5 is P2, hence P1 for pharmacyInfo(4) and P2 for printOrders(5)
    // and reserve(5). showSPC splits "OEP_TTT|1.0|111" at the bars into schema name, version and
    // value. The four disable messages match one per offer of products B and C, each offered at
    // two pharmacies.
    EXPECT_EQ(sentSince(client, n),
              QStringList({"showFindPharmacy=",
                           "showSPC=schemaName=OEP_TTT\\rschemaVersion=1.0\\rschemaValue=111\\rTTT=111",
                           "showPharmacyInfo=pharmacyID=P1\\r\\npharmacyID=P1\\r\\n" + p1,
                           "DOCUMENT=TYPE=termekinfo\\rmode=preview\\rpharmacyID=P2\\r\\n" + p2,
                           "SHOWRESERVATIONORDER=pharmacyID=P2\\r\\n" + p2 + "\\rbringToFrontFormHandle=77",
                           "StoreReservation=P2", "StoreOrder=P2",
                           "showanotherprodsform=TTT=OEP_TTT|1.0|111\\r\\nPrescriberSource=3",
                           "WHERETOBUY=productComplexID=OEP_TTT|1.0|111",
                           "ANOTHERPRUDUCT=Value=111\\r\\nprescribersource=1",
                           "CALLFOROFFERSFROMDOCTORREQUEST=productID.schemaName=EAN\\r\\nproductID.SchemaVersion=1\\r\\n"
                           "productID.Value=599\\r\\nprescribedByDoctor=false\\r\\ntitle=XYZ",
                           "disableOfferedProduct=complexId=OEP_TTT|1.0|222",
                           "disableOfferedProduct=complexId=OEP_TTT|1.0|222",
                           "disableOfferedProduct=complexId=EAN|1|599", "disableOfferedProduct=complexId=EAN|1|599"}));
    EXPECT_TRUE(session.offersFromAllVisible());
}

TEST(OrbalinkClient, DeliveryAsksForConsentFirstAndTheClientConfirms)
{
    FakeClient client;
    client.script({"reply CALLFOROFFERSFROMDOCTORREQUEST offers.txt", "reply SHOWSHIPPINGORDER shipping.txt",
                   "reply STOREORDER delivered.txt", "quit CLOSECLIENT"});
    client.file("offers.txt", block("RECEIVEDOFFERS", offerLines()));
    client.file("shipping.txt", "SHOWSHIPPINGORDER_FORMRESULT=\r\nPHARMACYID=P1\r\nNEEDSHIPPING=TRUE");
    client.file("delivered.txt", "DeliveryStatus=refused");
    OrbalinkSession::Options options;
    options.clientServerName = client.serverName();
    options.receiverName = client.receiverName();
    OrbalinkSession session(options);
    QStringList questions;
    QList<bool> answers;
    session.ui.ask = [&](const QString &q, const std::function<void(const QString &)> &beforeShow) {
        questions << q;
        beforeShow("4242");
        // Answers are consumed in order; once the list is empty, every further question gets
        // false.
        return answers.isEmpty() ? false : answers.takeFirst();
    };
    session.create();
    // Offers are requested through the connector itself rather than through the session.
    session.connector().callForOffers("111", 1, "ALT");
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.panel() == OrbalinkSession::Panel::offers; }, 5000));

    // No consent: the order is not sent.
    int n = int(client.received().size());
    // A single false answers the consent question, so the order question is never asked.
    answers = {false};
    session.deliver(4);
    EXPECT_EQ(questions, QStringList({"A páciens aláírta a beleegyező nyilatkozatot?"}));
    // The wait leaves time for any further message to arrive, so its absence means something.
    QTest::qWait(200);
    // The contract request goes out even when consent is refused, carrying the handle that
    // beforeShow received.
    EXPECT_EQ(sentSince(client, n), QStringList({"createPatientContract=bringToFrontFormHandle=4242"}));
    EXPECT_TRUE(session.orderPharmacy.isEmpty());

    // Consent given, order confirmed: the client's form result marks P1,
    // the stored order goes back and the client's status clears it again.
    bool contracted = false;
    session.hooks.procPatientContracted = [&](const QString &, bool c) { contracted = c; };
    questions.clear();
    // The first true answers the consent question, and the second answers the order question.
    answers = {true, true};
    session.deliver(4);
    EXPECT_TRUE(contracted);
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(questions.last(), "A páciens aláírta a termék(ek) megrendelését?");
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.orderPharmacy.isEmpty(); }, 5000));
    EXPECT_EQ(session.grid().buttons(4)[2].look, ButtonLook::normal);
    // n + 1 skips the contract request from the refused attempt.
    const QStringList sent = sentSince(client, n + 1);
    EXPECT_EQ(sent.value(0), "createPatientContract=bringToFrontFormHandle=4242");
    // The shipping form carries the asked dialog's handle, 4242.
    EXPECT_EQ(sent.value(1), "SHOWSHIPPINGORDER=pharmacyID=P1\\r\\n\\rbringToFrontFormHandle=4242");
    // StoreOrder names P1, taken from the client's form result PHARMACYID=P1.
    EXPECT_EQ(sent.value(2), "StoreOrder=P1");

    // The main window closes: the client is told to end, and it does.
    session.closeClient();
    // ensureClientRunning(false) is polled until it reports no running client once CLOSECLIENT has
    // ended it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session.connector().ensureClientRunning(false); }, 5000));
}

TEST(OrbalinkClient, FavouritesAndInvitation)
{
    FakeClient client;
    client.script({"reply CALLFOROFFERSFROMDOCTORREQUEST offers.txt"});
    client.file("offers.txt", block("RECEIVEDOFFERS", offerLines()));
    // The invitation template sits in the client's html folder. #patika# and #doctorName# are
    // placeholders, and the trailing "&cc=x" shows how the body is encoded.
    writeFile(client.folder() + "html/invitePharmacy.txt", "Tisztelt #patika#Kolléga!\r\nÜdvözlettel: #doctorName#&cc=x");
    OrbalinkSession::Options options;
    options.clientServerName = client.serverName();
    options.receiverName = client.receiverName();
    OrbalinkSession session(options);
    QStringList opened;
    session.ui.openUrl = [&](const QString &url) { opened << url; };
    session.create();
    // The doctor's name set here is what fills #doctorName#.
    session.setLoginDefaults("QMT_INFO", "Dr. Teszt", "", "", "", "", "", "", "", "");
    session.connector().callForOffers("111", 1, "ALT");
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.panel() == OrbalinkSession::Panel::offers; }, 5000));

    session.selectRow(5);
    // A favourite is stored as the product name mapped to an ID string of Name, Version and Value
    // fields. The registry value under "Product" plus the value adds ProdName.
    session.addFavourite();
    EXPECT_EQ(session.favourites(), QStringList({"Gamma krém=SchemaName=EAN/SchemaName;SchemaVersion=1/SchemaVersion;"
                                                 "SchemaValue=599/SchemaValue;"}));
    EXPECT_EQ(readKeyString(RegistryRoot::CurrentUser, "FavoriteProduct", "Product599", ""),
              "SchemaName=EAN/SchemaName;SchemaVersion=1/SchemaVersion;SchemaValue=599/SchemaValue;"
              "ProdName=Gamma krém/ProdName");
    const int n = int(client.received().size());
    // The clicked menu text carries an accelerator "&" that is not in the stored name, yet it
    // still matches. The request goes out for EAN 599 with title XYZ, taken from the offer line.
    session.favouriteClicked("Gam&ma krém");
    ASSERT_TRUE(client.waitForReceived(n + 1));
    EXPECT_EQ(sentSince(client, n).value(0),
              "CALLFOROFFERSFROMDOCTORREQUEST=productID.schemaName=EAN\\r\\nproductID.SchemaVersion=1\\r\\n"
              "productID.Value=599\\r\\nprescribedByDoctor=false\\r\\ntitle=XYZ");
    // With row 5 still selected, the favourites list ends empty.
    session.deleteFavourite();
    EXPECT_TRUE(session.favourites().isEmpty());

    // A name holding "&" is found whatever accelerator marks the menu adds.
    writeKeyString(RegistryRoot::CurrentUser, "FavoriteProduct", "Product777",
                   "SchemaName=EAN/SchemaName;SchemaVersion=1/SchemaVersion;SchemaValue=777/SchemaValue;"
                   "ProdName=Tej & Méz/ProdName");
    session.shown();
    ASSERT_EQ(session.favourites().size(), 1);
    const int m = int(client.received().size());
    // Matching must cope with both the leading accelerator and the "&" that belongs to the name.
    session.favouriteClicked("&Tej & Méz");
    // Showing the window also asks for the settings; that message may arrive
    // before or after the click's, so wait for the click's own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sentSince(client, m).join('|').contains("productID.Value=777"); }, 5000))
        << sentSince(client, m).join('|').toStdString();
    // Emptying the value keeps this entry from appearing in later runs.
    writeKeyString(RegistryRoot::CurrentUser, "FavoriteProduct", "Product777", QString());

    // Column 7 is P4; the e-mail address from its offer line becomes the mailto target.
    session.invite(7);
    ASSERT_EQ(opened.size(), 1);
    // In the body, #patika# is replaced by nothing and CRLF becomes %0A. The template's & and =
    // are percent-encoded, so "&cc=x" stays body text instead of adding a mailto field.
    EXPECT_EQ(opened[0], "mailto:p4@example.org?subject=Gy%C3%B3gyszert%C3%A1r%20el%C3%A9rhet%C5%91s%C3%A9ge"
                         "&body=Tisztelt%20Koll%C3%A9ga%21%0A%C3%9Cdv%C3%B6zlettel%3A%20Dr.%20Teszt%26cc%3Dx");
}
