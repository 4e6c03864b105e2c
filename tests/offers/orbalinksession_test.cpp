// The offers window's data and commands without its controls. Messages the
// session sends go nowhere here (no client beside the test program); the
// end-to-end test with the stand-in client is in orbalinkclient_test.cpp.
#include "offers/orbalinksession.h"

#include "core/appdirs.h"
#include "core/usagestats.h"
#include "offers/offerfixture.h"
#include "offers/orbalinkmessages.h"
#include "support/testfiles.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QTemporaryDir>
#include "support/qtprinters.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace tavrex;
using namespace tavrex::test;

namespace {

// Builds one block in the format parseApiMessage reads, with the header count equal to the number
// of lines and every line ended by "\r\n".
QString block(const QString &type, const QStringList &lines)
{
    return "APIMESSAGETYPE=" + type + "=" + QString::number(lines.size()) + "\r\n" + lines.join("\r\n") + "\r\n";
}

// The client socket path points at a file in the temporary folder that nothing serves, so the
// messages the session sends go nowhere. The log hook is set after create(), so only lines logged
// afterwards are collected.
struct SessionTest : ::testing::Test {
    QTemporaryDir dir;
    std::unique_ptr<OrbalinkSession> session;
    QStringList logged;

    void SetUp() override
    {
        OrbalinkSession::Options options;
        options.clientServerName = dir.path() + "/no-client.sock";
        options.receiverName = dir.path() + "/receiver.sock";
        session = std::make_unique<OrbalinkSession>(options);
        session->create();
        session->hooks.log = [this](const QString &t) { logged << t; };
    }
    // load passes offers in as a RECEIVEDOFFERS block; the default lines come from the offer
    // fixture.
    void load(const QStringList &lines = offerLines()) { session->handleMessage(block("RECEIVEDOFFERS", lines)); }
    void settings(const QStringList &lines) { session->handleMessage(block("GETSETTINGS", lines)); }
    // Row 2 of the grid holds the totals, one per pharmacy column; column 4 is P1 and column 5 is
    // P2.
    QString total(int col) const { return session->grid().text(2, col); }
};

} // namespace

TEST_F(SessionTest, OffersBuildTheGridAndShowTheOffersPanel)
{
    // Before any offers arrive, the session shows the please-wait panel.
    EXPECT_EQ(session->panel(), OrbalinkSession::Panel::pleaseWait);
    QString summary;
    // The hook receives one "category=count\r\n" line per category once the offers are loaded.
    session->hooks.procofferdatasavailable = [&](const QString &s) { summary = s; };
    load();
    EXPECT_EQ(session->panel(), OrbalinkSession::Panel::offers);
    EXPECT_EQ(session->grid().rowCount(), 6);
    // The first product of the offers becomes the selection.
    EXPECT_EQ(session->selectedProduct(), "OEP_TTT|1.0|111");
    EXPECT_EQ(summary, "none=1\r\nin24h=1\r\nonStock=1\r\nvantermek=1\r\n");
    // Sums run after the rebuild: category prices in the cells, all totals 0.
    EXPECT_EQ(total(4), "0 Ft");
    EXPECT_EQ(session->grid().text(4, 4), "700"); // title 011 prices from euEmelt

    // A header line only: back to the please-wait panel.
    load({offerColumns()});
    // Offers with no rows leave nothing to show, so the session goes back to please-wait.
    EXPECT_EQ(session->panel(), OrbalinkSession::Panel::pleaseWait);
}

TEST_F(SessionTest, TotalsRoundToFiveForints)
{
    load();
    // Totals round to the nearest 5: 2 x 1233 = 2466 gives 2465, 2 x 1234 = 2468 gives 2470, and
    // 2466 + 700 = 3166 gives 3165.
    session->embedSpinChange(3, 4, 2); // 2 x 1233 at P1
    session->embedSpinChange(3, 5, 2); // 2 x 1234 at P2
    EXPECT_EQ(total(4), "2 465 Ft");
    EXPECT_EQ(total(5), "2 470 Ft");
    session->embedSpinChange(4, 4, 1); // + 700 (euEmelt) at P1
    EXPECT_EQ(total(4), "3 165 Ft");
    // lbOrderedQuantity holds one "pharmacy|product=quantity" entry per edited cell, and the offer
    // table's "@orderedQuantity" column of the same row repeats the quantity.
    EXPECT_TRUE(session->lbOrderedQuantity.contains("P1|OEP_TTT|1.0|111=2"));
    EXPECT_EQ(session->offerTable().value(1, "@orderedQuantity"), "2");
    // A negative quantity counts as 0.
    session->embedSpinChange(4, 4, -4);
    EXPECT_EQ(session->quantity(4, 4), 0);
    // After the clamp only the 2466 of row 3 remains, which rounds to 2465.
    EXPECT_EQ(total(4), "2 465 Ft");
}

TEST_F(SessionTest, AmountColumnSetsEveryPharmacyOfTheRow)
{
    load();
    // amountChanged writes the quantity into every pharmacy cell of the row that has an editor: 3
    // x 1233 = 3699 and 3 x 1234 = 3702 both round to 3700. Column 6 offers nothing in this row,
    // so it gets no editor and its total stays 0.
    session->amountChanged(3, 3);
    EXPECT_EQ(session->quantity(3, 4), 3);
    EXPECT_EQ(session->quantity(3, 5), 3);
    EXPECT_FALSE(session->hasQuantityEditor(3, 6)); // not available there
    EXPECT_EQ(session->lbOrderedQuantity, QStringList({"P1|OEP_TTT|1.0|111=3", "P2|OEP_TTT|1.0|111=3"}));
    EXPECT_EQ(total(4), "3 700 Ft"); // 3699
    EXPECT_EQ(total(5), "3 700 Ft"); // 3702
    EXPECT_EQ(total(6), "0 Ft");
    // Editors of the cells stay hidden in the new layout.
    EXPECT_FALSE(session->quantityEditorVisible(3, 4));
    // Quantities survive a rebuild of the grid.
    session->reDrawOfferGrid(true);
    session->LoadOrderedQuantity();
    EXPECT_EQ(session->quantity(3, 5), 3);
}

TEST_F(SessionTest, ComplementaryProductWarnsAboutContractAndConsent)
{
    load();
    // Row 5 holds the complementary product. Without a doctor contract the warning shows tag 2;
    // once settings report doctorContracted=1 it shows tag 1.
    session->embedSpinChange(5, 6, 1);
    EXPECT_TRUE(session->warning().visible);
    EXPECT_EQ(session->warning().tag, 2);
    EXPECT_EQ(session->warning().caption, "Szerződés");
    // The entry has the form "product=quantity", then a TAB and the product name. A second change
    // of the same product replaces the entry, so the list keeps a single item.
    EXPECT_TRUE(session->lbOtcForPrescribe.first().startsWith("EAN|1|599=1\tGamma krém"));
    session->closeWarning();
    settings({"doctorContracted=1"});
    // The quantities are reloaded after the settings so that the next spin change starts from the
    // stored state.
    session->LoadOrderedQuantity();
    session->embedSpinChange(5, 6, 2);
    EXPECT_EQ(session->warning().tag, 1);
    EXPECT_EQ(session->warning().caption, "Nyilatkozat");
    EXPECT_EQ(session->lbOtcForPrescribe.size(), 1);
}

TEST_F(SessionTest, GenericSubstituteReplacesThePrescribedProduct)
{
    load();
    // Without hooks nothing is substituted.
    session->embedSpinChange(4, 4, 1);
    EXPECT_FALSE(session->lbOrderedQuantity.contains("P1|OEP_TTT|1.0|111=0"));
    session->embedSpinChange(4, 4, 0);

    QStringList calls;
    session->hooks.procGetPrescriptionTTT = [] { return QStringLiteral("111"); };
    session->hooks.procSetPrescribedQuantity = [&](const QString &s, const QString &code, double q) {
        calls << "set " + s + " " + code + " " + QString::number(q);
        return true;
    };
    session->hooks.procReplacePrescribedProduct = [&](const QString &s, const QString &from, const QString &to) {
        calls << "replace " + s + " " + from + " " + to;
        return true;
    };
    session->lbPrescribedByDoctor = {"OEP_TTT|1.0|111=1"};
    session->amountChanged(3, 1);
    // Clears the calls made by amountChanged so that only the substitution's calls are compared.
    calls.clear();
    session->embedSpinChange(4, 4, 1);
    // The substitution runs in three steps in this order: the prescribed product 111 is set to 0,
    // it is replaced by 222, and 222 is set to the new quantity. Row 3's amount then drops to 0.
    EXPECT_EQ(calls, QStringList({"set OEP_TTT 111 0", "replace OEP_TTT 111 222", "set OEP_TTT 222 1"}));
    EXPECT_TRUE(session->lbOrderedQuantity.contains("P1|OEP_TTT|1.0|111=0"));
    EXPECT_TRUE(session->lbOrderedQuantity.contains("P1|OEP_TTT|1.0|222=1"));
    EXPECT_EQ(session->amount(3), 0);
    EXPECT_EQ(session->lbPrescribedByDoctor, QStringList({"OEP_TTT|1.0|222=2"}));

    // A changed quantity of the prescribed product goes to the host; a refusal is shown.
    QString error;
    session->ui.showError = [&](const QString &t) { error = t; };
    session->hooks.procSetPrescribedQuantity = [](const QString &, const QString &, double) { return false; };
    // The host refuses the change, and the refusal reaches the user through ui.showError.
    session->embedSpinChange(3, 5, 2);
    EXPECT_TRUE(error.startsWith("A dobozszám megváltoztatását"));

    // A hook that throws counts as absent and is logged.
    session->hooks.procGetPrescriptionTTT = []() -> QString { throw std::runtime_error("host down"); };
    session->embedSpinChange(3, 5, 1);
    // The log line has the form "ob.error.call_" + hook name + " > " + exception text.
    EXPECT_TRUE(logged.contains("ob.error.call_procGetPrescriptionTTT > host down"));
}

TEST_F(SessionTest, StatusMessagesClearTheStoredPharmacies)
{
    load();
    struct Case {
        QString message;
        bool reservationLeft, orderLeft;
    };
    // Keyword and value are matched without regard to case or blanks. An accepted delivery or a
    // refused reservation clears reservationPharmacy; a refused delivery or an accepted
    // reservation clears orderPharmacy. Both fields are set again before each case.
    const QList<Case> cases = {{"DeliveryStatus=ACCEPT", false, true}, {"DeliveryStatus=refused", true, false},
                               {"ReservationStatus= accept ", true, false}, {"ReservationStatus=NO", false, true}};
    for (const Case &c : cases) {
        session->reservationPharmacy = "P1";
        session->orderPharmacy = "P2";
        session->handleMessage(c.message);
        EXPECT_EQ(!session->reservationPharmacy.isEmpty(), c.reservationLeft) << c.message.toStdString();
        EXPECT_EQ(!session->orderPharmacy.isEmpty(), c.orderLeft) << c.message.toStdString();
    }
}

TEST_F(SessionTest, OrderListsAndDeliveryResult)
{
    load();
    // With no quantities entered, the list is only the pharmacy line.
    EXPECT_EQ(session->orderListOf(5), "pharmacyID=P2\r\n");
    session->embedSpinChange(3, 4, 2);
    // osszar is the exact 2 x 1233 = 2466; only the totals row rounds to 5.
    EXPECT_EQ(session->orderListOf(4),
              "pharmacyID=P1\r\n"
              "orderedItem=productID=OEP_TTT|1.0|111\t amount=2\t productName=Alfa 5 mg\t productPackSize=30x\t "
              "title=ALT\t price=1233\t osszar=2466\r\n");
    // Title 011 has no order price column here: the list is given up.
    session->embedSpinChange(4, 4, 1);
    EXPECT_EQ(session->orderListOf(4), "");
}

TEST_F(SessionTest, BadMessagesAreRefusedWithADiaryLine)
{
    load();
    const int rows = session->grid().rowCount();
    session->handleMessage("semmi");
    session->handleMessage("GARBAGE\x01=\x02");
    // A truncated block: the count runs past the end.
    session->handleMessage("APIMESSAGETYPE=SUBSTITUTEPRODUCTS=50\r\nOEP_TTT|1.0|9");
    // None of the bad messages changes the grid.
    EXPECT_EQ(session->grid().rowCount(), rows);
    const QString diary = todaysDiary();
    // The diary names the unknown keyword upper-cased.
    EXPECT_TRUE(diary.contains("error.ob.receive > unknown message: SEMMI"));

    // A delivery-order result names the pharmacy the order goes to, in the
    // grid or not; the delivery buttons keep their look.
    const struct {
        const char *message;
        const char *pharmacy;
    } results[] = {
        {"SHOWSHIPPINGORDER_FORMRESULT=\r\nPHARMACYID=P2\r\nNEEDSHIPPING= true ", "P2"},
        {"SHOWSHIPPINGORDER_FORMRESULT=\r\nPHARMACYID=NOPE\r\nNEEDSHIPPING=TRUE", "NOPE"},
        {"SHOWSHIPPINGORDER_FORMRESULT=\r\nNEEDSHIPPING=TRUE", "NOPE"}, // no id: nothing changes
    };
    for (const auto &r : results) {
        session->handleMessage(QString::fromUtf8(r.message));
        EXPECT_EQ(session->orderPharmacy, QString::fromUtf8(r.pharmacy)) << r.message;
        EXPECT_EQ(session->grid().buttons(5)[2].look, ButtonLook::normal) << r.message;
        EXPECT_EQ(session->grid().buttons(4)[2].look, ButtonLook::normal) << r.message;
    }

    // RESETPATIENTDATAS empties the grid and the offer table and clears the selected product.
    session->handleMessage("RESETPATIENTDATAS=");
    EXPECT_TRUE(session->grid().isEmpty());
    EXPECT_TRUE(session->offerTable().rowCount() == 0);
    EXPECT_TRUE(session->selectedProduct().isEmpty());
}

TEST_F(SessionTest, AnUnreadableMessageIsLoggedThroughTheHost)
{
    QLocalSocket socket;
    // The test writes straight to the session's receiver socket, as a client would.
    socket.connectToServer(session->receiverName());
    ASSERT_TRUE(socket.waitForConnected(3000));
    // A head announcing more than any message may hold.
    socket.write(QByteArray("\x7F\xFF\xFF\xFF", 4));
    socket.flush();
    // Receiving is asynchronous, so the log is polled for up to 5 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!logged.filter("ob.error + ").isEmpty(), 5000);
    EXPECT_TRUE(logged.filter("ob.error + ").first().contains("exceeds")) << logged.join('|').toStdString();
}

TEST_F(SessionTest, ANewRequestCountsTheFeature)
{
    const auto count = [] {
        // The counter is matched at the start or after a ';', so a counter whose name merely ends
        // in actTP does not match.
        static const QRegularExpression counter(QStringLiteral("(?:^|;)actTP=(\\d+);"));
        return counter.match(usageStatistics().featureCounterText()).captured(1).toInt();
    };
    // The statistics are shared by the whole process, so the test compares against the value read
    // before the call instead of against a fixed number.
    const int before = count();
    session->newRequest("111");
    EXPECT_EQ(count(), before + 1) << usageStatistics().featureCounterText().toStdString();
}

TEST_F(SessionTest, TheStoreDumpWritesEveryList)
{
    load();
    session->embedSpinChange(3, 4, 2);
    QTemporaryDir folder;
    const QString previous = programDir();
    // saveStores writes into the program folder, so that folder is pointed at a temporary one and
    // then set back for later tests.
    setProgramDir(folder.path() + "/");
    session->saveStores();
    setProgramDir(previous);
    for (const char *name : {"lbOrderedQuantity.txt", "sgOffer.xls", "lbtttNames", "lbTitleButtons", "lbAmountSpinEdits",
                             "lbQuantitySpinEdits", "lbOtcForPrescribe", "lbSubstituteProductId", "lbRequestedOtc",
                             "lbPrescribedByDoctor"})
        EXPECT_TRUE(QFileInfo::exists(folder.path() + "/" + name)) << name;
    const QString buttons = QString::fromUtf8(readFile(folder.path() + "/lbTitleButtons"));
    // Button names end with their grid column, as in info_4 and szállít_5.
    EXPECT_TRUE(buttons.contains("info_4")) << buttons.toStdString();
    EXPECT_TRUE(buttons.contains(QString::fromUtf8("szállít_5"))) << buttons.toStdString();
}
