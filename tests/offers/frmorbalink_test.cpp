// The offers window on the stand-in client: the grid it draws, its editors
// and buttons, the warning strip, and the host's window and shut-down step.
#include "offers/windows/frmorbalink.h"
#include "offers/windows/frmtpyesno.h"
#include "offers/windows/offershost.h"

#include "offers/fakeclient.h"
#include "offers/offerfixture.h"
#include "support/qtprinters.h"

#include <QAction>
#include <QLabel>
#include <QLinearGradient>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tavrex;
using namespace tavrex::test;

namespace {

// The first line gives the message type and the number of offer lines, then the lines follow
// joined with CRLF. With three offer lines, for example, the block starts
// "APIMESSAGETYPE=RECEIVEDOFFERS=3\r\n".
QByteArray offersBlock()
{
    const QStringList lines = offerLines();
    return ("APIMESSAGETYPE=RECEIVEDOFFERS=" + QString::number(lines.size()) + "\r\n" + lines.join("\r\n")).toUtf8();
}

// client is declared before window, so window is destroyed first and the client's process is
// stopped afterwards.
struct OffersWindowTest : ::testing::Test {
    FakeClient client;
    std::unique_ptr<TfrmOrbalink> window;

    void SetUp() override
    {
        // The script answers the request message with offers.txt, so newRequest below brings in
        // the offers block.
        client.script({"reply CALLFOROFFERSFROMDOCTORREQUEST offers.txt"});
        client.file("offers.txt", offersBlock());
        OrbalinkSession::Options options;
        options.clientServerName = client.serverName();
        options.receiverName = client.receiverName();
        window = std::make_unique<TfrmOrbalink>(options);
        window->resize(900, 420);
        window->show();
        window->session().newRequest("111");
        // SetUp returns only once the session has switched to the offers panel, waiting up to 5000
        // ms.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return window->session().panel() == OrbalinkSession::Panel::offers; }, 5000));
    }
};

} // namespace

TEST_F(OffersWindowTest, DrawsTheGridWithEditorsAndButtons)
{
    QTableWidget *grid = window->sgTP();
    // Six rows by eight columns, with the first column and the first row hidden.
    ASSERT_EQ(grid->rowCount(), 6);
    ASSERT_EQ(grid->columnCount(), 8);
    EXPECT_TRUE(grid->isColumnHidden(0));
    EXPECT_TRUE(grid->isRowHidden(0));
    EXPECT_EQ(grid->item(3, 4)->text(), "1 233 Ft");
    EXPECT_EQ(grid->item(3, 6)->text(), "1-333"); // telephone, shortened
    EXPECT_EQ(grid->item(4, 5)->text(), "710 Ft"); // title 011: the euEmelt price
    EXPECT_EQ(grid->item(2, 1)->text(), "Fizetendő:");
    // The selected row: a vertical gradient, darker by 35 a channel at the edges.
    const QGradient *gradient = grid->item(3, 4)->background().gradient();
    ASSERT_TRUE(gradient);
    EXPECT_EQ(gradient->type(), QGradient::LinearGradient);
    const QGradientStops stops = gradient->stops();
    ASSERT_EQ(stops.size(), 3);
    // Each edge colour is 0xFF − 35 = 0xDC on the green channel, and the middle stop keeps the
    // full 0xFF.
    EXPECT_EQ(stops.at(0).second, QColor(0x00, 0xDC, 0x00));
    EXPECT_EQ(stops.at(1).second, QColor(0x00, 0xFF, 0x00));
    EXPECT_EQ(stops.at(2).second, QColor(0x00, 0xDC, 0x00));
    const QLinearGradient *linear = static_cast<const QLinearGradient *>(gradient);
    // Equal x at the start and end of the gradient makes it vertical.
    EXPECT_EQ(linear->start().x(), linear->finalStop().x());
    EXPECT_EQ(grid->item(4, 4)->background().gradient(), nullptr);
    EXPECT_EQ(grid->item(4, 6)->background().color(), QColor(0xBB, 0xBB, 0xBB));

    // The amount column fills every pharmacy of the row and the totals.
    QSpinBox *amount = window->amountEditor(3);
    ASSERT_TRUE(amount);
    // Changing the spin box updates the totals row straight away, with no further message from the
    // client.
    amount->setValue(2);
    EXPECT_EQ(grid->item(2, 4)->text(), "2 465 Ft");
    EXPECT_EQ(grid->item(2, 5)->text(), "2 470 Ft");

    // Header buttons: "szállít" is off where the pharmacy does not deliver,
    // the invited pharmacy has "meghív".
    ASSERT_TRUE(window->headerButton(5, "szállít"));
    EXPECT_FALSE(window->headerButton(5, "szállít")->isEnabled());
    EXPECT_TRUE(window->headerButton(7, "meghív"));
    // The count is taken before the click so the wait targets exactly one new message. The log
    // writes CR and LF as escapes, hence the doubled backslashes in the expected text.
    const int n = int(client.received().size());
    window->headerButton(4, "info")->click();
    ASSERT_TRUE(client.waitForReceived(n + 1));
    EXPECT_TRUE(client.received().last().startsWith("showPharmacyInfo=pharmacyID=P1\\r\\npharmacyID=P1\\r\\norderedItem="));
    window->headerButton(4, "foglal")->click();
    EXPECT_TRUE(window->headerButton(4, "foglal")->property("active").toBool());

    // A complementary product's quantity raises the flashing warning strip.
    window->session().embedSpinChange(5, 6, 1);
    EXPECT_TRUE(window->warningStrip()->isVisible());
    EXPECT_EQ(window->warningStrip()->findChild<QPushButton *>()->text(), "Szerződés");

    // When TAVREX_SHOT is set, a picture of the window is saved to that path.
    const QString shot = QString::fromLocal8Bit(qgetenv("TAVREX_SHOT"));
    if (!shot.isEmpty())
        window->grab().save(shot);
}

TEST_F(OffersWindowTest, ClientResetEmptiesTheGridAndTheQuestionDialogAnswers)
{
    // A reset message from the client removes every row of the grid.
    window->session().handleMessage("RESETPATIENTDATAS=");
    EXPECT_EQ(window->sgTP()->rowCount(), 0);

    TfrmTpYesNo dialog("A páciens aláírta a beleegyező nyilatkozatot?", "Súgó szöveg");
    EXPECT_EQ(dialog.windowTitle(), "Kérdés");
    EXPECT_TRUE(dialog.yesButton()->isDefault());
    EXPECT_FALSE(dialog.helpButton()->isHidden());
    // The help button is shown only when a help text is given.
    EXPECT_TRUE(TfrmTpYesNo("x").helpButton()->isHidden());
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_GT(dialog.handleText().toULongLong(), 0u);
    // The zero-delay timer fires once exec's event loop is running, so clicking No ends the modal
    // dialog without any user input.
    QTimer::singleShot(0, &dialog, [&] { dialog.noButton()->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}

TEST_F(OffersWindowTest, TheInformationTextFollowsTheLayout)
{
    auto *info = window->findChild<QLabel *>("lblInfo");
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->text().contains("Orbalink"));
    EXPECT_TRUE(info->text().contains("Azonnali patikai készlet információk"));
    // In this window the contract actions stay visible, unlike in the host's window below.
    for (QAction *contract : window->findChildren<QAction *>("tbContractAction"))
        EXPECT_TRUE(contract->isVisible());
    // A settings message turning on the classic grid switches the layout off, and the information
    // text changes with it.
    window->session().handleMessage("APIMESSAGETYPE=GETSETTINGS=1\r\nAppearance\\classicgrid=1\r\n");
    ASSERT_FALSE(window->session().grid().newLayout());
    EXPECT_FALSE(info->text().contains("Orbalink"));
    EXPECT_TRUE(info->text().contains("Azonnali patikai<br>készletinformációk<br>és megrendelések."))
        << info->text().toStdString();
}

TEST(OffersHost, TheHostsWindowIsClosedWithTheClient)
{
    EXPECT_EQ(offersWindow(), nullptr);
    TfrmOrbalink *w = createOffersWindow();
    ASSERT_TRUE(w);
    // A second create call returns the same window rather than making another one.
    EXPECT_EQ(createOffersWindow(), w);
    EXPECT_EQ(w->session().clientSoftwareId, "QMT_INFO");
    // The program's own client id hides "Szerződés" on both toolbars.
    const QList<QAction *> contracts = w->findChildren<QAction *>("tbContractAction");
    EXPECT_EQ(contracts.size(), 2);
    for (QAction *contract : contracts)
        EXPECT_FALSE(contract->isVisible());
    EXPECT_TRUE(todaysDiary().contains("frmOrbalink.tpc.handleOfMessageReceiver = " + w->session().receiverName()));
    // After closing, offersWindow is null again. The closing message finds no client and is
    // recorded in the diary instead of being sent.
    closeOffersWindow();
    EXPECT_EQ(offersWindow(), nullptr);
    // No client could be reached: the closing message is dropped with a diary line.
    EXPECT_TRUE(todaysDiary().contains("error.Orbalink.sendMessage > no client, message dropped: CLOSECLIENT"));
    // The question dialog is created and freed through the host as well, with the same title as a
    // directly built dialog.
    createOffersQuestion();
    ASSERT_TRUE(offersQuestion());
    EXPECT_EQ(offersQuestion()->windowTitle(), "Kérdés");
    freeOffersQuestion();
}
