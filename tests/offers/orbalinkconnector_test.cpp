// The connector against the stand-in client over real local sockets.
#include "offers/orbalinkconnector.h"

#include "core/copydata.h"
#include "core/settings.h"
#include "offers/fakeclient.h"
#include "support/testfiles.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QtEndian>
#include "support/qtprinters.h"

#include <gtest/gtest.h>

using namespace tavrex;
using namespace tavrex::test;

namespace {

// This program's receiving window: every frame goes to the connector.
struct Link {
    FakeClient client;
    TOrbalinkConnector connector;
    CopyDataServer receiver;
    // Each callback appends one prefixed line here, so tests can compare the order of logs,
    // settings, offers and data notices.
    QStringList events;

    Link()
    {
        connector.clientServerName = client.serverName();
        // The client sends its answers to this name, where receiver listens.
        connector.handleOfMessageReceiver = client.receiverName();
        connector.applicationStartTimeOut = 5000;
        // A frame must complete within 500 ms; the bad-frame test expects this figure in its
        // refusal text.
        receiver.setFrameTimeout(500);
        EXPECT_TRUE(receiver.listen(client.receiverName()));
        // Each whole message from the socket goes straight into the connector's parser.
        QObject::connect(&receiver, &CopyDataServer::textArrived,
                         [this](const QString &text) { connector.receiveMessage(text); });
        connector.OnLog = [this](const QString &t) { events << "log:" + t; };
        connector.OnSettingsArrive = [this](const QStringList &l) { events << "settings:" + l.join('|'); };
        connector.OnOfferDataArrive = [this] { events << "offers"; };
        connector.OnDataArrive = [this](const QString &types) { events << "data:" + types; };
    }
    // Polls for up to 5 s until there are at least count events; there may be more.
    bool waitForEvents(int count) { return QTest::qWaitFor([&] { return events.size() >= count; }, 5000); }
};

// A frame starts with its payload length as four big-endian bytes, so frameHead(100) gives 00 00
// 00 64.
QByteArray frameHead(quint32 length)
{
    QByteArray head(4, '\0');
    qToBigEndian<quint32>(length, head.data());
    return head;
}

} // namespace

TEST(OrbalinkConnector, StartsTheClientWithSeparateArgumentsAndReadsItsBlocks)
{
    Link link;
    link.connector.user.clientSoftware = "QMT_INFO";
    // The name holds quotes, a semicolon and spaces; the argument check below expects it as one
    // unchanged switch.
    link.connector.user.userName = "Kiss \"Dr\" Éva; rm -rf x";
    link.client.script({"reply GETSETTINGS settings.txt", "reply CALLFOROFFERSFROMDOCTORREQUEST offers.txt"});
    // The header counts three lines, one of them empty; the settings event and the store keep only
    // the two non-empty lines.
    link.client.file("settings.txt", "APIMESSAGETYPE=GETSETTINGS=3\r\nAppearance\\calculatePrice=1\r\n\r\n"
                                     "doctorContracted=1\r\n");
    // One reply holds two blocks. The new GETSETTINGS entry differs from the stored key only in
    // case and replaces it, as localStores.Settings shows later.
    link.client.file("offers.txt", "APIMESSAGETYPE=GETSETTINGS=1\r\nappearance\\CALCULATEPRICE=0\r\n"
                                   "APIMESSAGETYPE=RECEIVEDOFFERS=2\r\ncol\tname\r\n1\tÁrvíztűrő tükörfúrógép\r\n");

    ASSERT_TRUE(link.connector.sendMessage("getSettings="));
    EXPECT_TRUE(link.connector.clientWindowFound());
    ASSERT_TRUE(link.waitForEvents(2));
    EXPECT_EQ(link.events, QStringList({"settings:Appearance\\calculatePrice=1|doctorContracted=1", "data:;GETSETTINGS;"}));
    // Setting lookups ignore the case of the key, and a missing key returns the default.
    EXPECT_TRUE(link.connector.getBoolSetting("appearance\\calculateprice", false));
    EXPECT_TRUE(link.connector.getBoolSetting("doctorContracted", false));
    EXPECT_FALSE(link.connector.getBoolSetting("missing", false));
    EXPECT_EQ(link.connector.getIntSetting("doctorContracted", 7), 1);
    EXPECT_EQ(link.connector.getIntSetting("missing", 7), 7);

    // The switches arrive one by one, exactly as given, in their order.
    const QStringList args = link.client.arguments();
    ASSERT_GE(args.size(), 8);
    // Switches come first, in this fixed order, with empty values kept.
    EXPECT_EQ(args.mid(0, 8), QStringList({"/userName=Kiss \"Dr\" Éva; rm -rf x", "/passWord=", "/clientSoftware=QMT_INFO",
                                           "/doctorStampNumber=", "/zip=", "/township=", "/county=", "/district="}));

    // A second message finds the running client: no second start.
    link.events.clear();
    // The TTT code is trimmed before it is sent.
    ASSERT_TRUE(link.connector.callForOffers(" 210027763 ", 1, "ALT"));
    ASSERT_TRUE(link.waitForEvents(3));
    // Data notices list every block type in the reply, each one between semicolons.
    EXPECT_EQ(link.events, QStringList({"settings:appearance\\CALCULATEPRICE=0", "offers",
                                        "data:;GETSETTINGS;RECEIVEDOFFERS;"}));
    EXPECT_EQ(link.connector.localStores.Settings,
              QStringList({"appearance\\CALCULATEPRICE=0", "doctorContracted=1"}));
    EXPECT_EQ(link.connector.localStores.receivedOffers, QStringList({"col\tname", "1\tÁrvíztűrő tükörfúrógép"}));
    // A single "--listening" switch means the client was started only once across both messages.
    EXPECT_EQ(link.client.arguments().count("--listening"), 1);

    ASSERT_TRUE(link.client.waitForReceived(2));
    // Every sent message carries "\t@" and the receiver name, which tells the client where to
    // answer.
    EXPECT_EQ(link.client.received(),
              QStringList({"getSettings=\t@" + link.client.receiverName(),
                           "callForOffersFromDoctorRequest=ttt=210027763\\r\\namount=1\\r\\ntitle=ALT\t@"
                               + link.client.receiverName()}));
}

TEST(OrbalinkConnector, FindsTheClientThroughTheRegistry)
{
    Link link;
    QTemporaryDir elsewhere;
    QDir().mkpath(elsewhere.path() + "/Orbalink");
    // With the client moved away, nothing is left beside the program, so the first send fails.
    ASSERT_TRUE(QFile::rename(link.client.clientPath(), elsewhere.path() + "/Orbalink/ob"));
    link.client.script({});
    QFile::copy(link.client.folder() + "ob/fakeob.txt", elsewhere.path() + "/Orbalink/fakeob.txt");
    EXPECT_FALSE(link.connector.sendMessage("getSettings="));
    // Starts over with a new connector that is given only the server name.
    link.connector = TOrbalinkConnector();
    link.connector.clientServerName = link.client.serverName();
    // The registry's installDir is searched next, and the client copied there is started from it.
    writeKeyString(RegistryRoot::CurrentUser, "SOFTWARE\\QMT\\Orbalink", "installDir", elsewhere.path() + "/Orbalink");
    EXPECT_TRUE(link.connector.sendMessage("getSettings="));
    // The client writes its process ID beside itself, which lets the test end it.
    const qint64 pid = readFile(elsewhere.path() + "/Orbalink/pid").trimmed().toLongLong();
    ASSERT_GT(pid, 0);
    ::kill(pid_t(pid), SIGTERM);
    // Emptying the value keeps later tests from finding this folder.
    writeKeyString(RegistryRoot::CurrentUser, "SOFTWARE\\QMT\\Orbalink", "installDir", "");
}

TEST(OrbalinkConnector, NoClientDropsTheMessageAndTriesToStartOncePerPause)
{
    Link link;
    // A client file that cannot be run.
    QFile::remove(link.client.clientPath());
    // The file exists but cannot be run.
    writeFile(link.client.clientPath(), "not a program");
    const QString failures = "error.Orbalink.ensureClientRunning > the client could not be started";
    const int before = todaysDiary().count(failures);
    EXPECT_FALSE(link.connector.sendMessage("getSettings="));
    EXPECT_FALSE(link.connector.sendMessage("showSettings="));
    // Two sends leave one start failure in the diary: the second send does not try to start again.
    EXPECT_EQ(todaysDiary().count(failures), before + 1);
    // The user-facing log line appears once for each send.
    EXPECT_EQ(link.events.count("log:Orbalink : A Orbalink kliens nincs elindítva és nem indítható el."), 2);
    // The dropped message is named by its command in upper case: SHOWSETTINGS for "showSettings=".
    EXPECT_TRUE(todaysDiary().contains("error.Orbalink.sendMessage > no client, message dropped: SHOWSETTINGS"));

    // With nothing beside the program and no registry value, nothing starts.
    QFile::remove(link.client.clientPath());
    TOrbalinkConnector fresh;
    fresh.clientServerName = link.client.serverName();
    // With true, the call tries to start a client and returns false when there is none to start.
    EXPECT_FALSE(fresh.ensureClientRunning(true));
    EXPECT_FALSE(fresh.sendMessage("getSettings="));
}

TEST(OrbalinkConnector, ClientWhoseWindowNeverAppearsTimesOut)
{
    Link link;
    link.connector.applicationStartTimeOut = 800;
    // The scripted delay keeps the client's window from appearing within the 800 ms timeout.
    link.client.script({"delay=60000"});
    EXPECT_FALSE(link.connector.sendMessage("getSettings="));
    EXPECT_TRUE(todaysDiary().contains("the client's window did not appear within 800 ms"));
    // stop() ends the client, which is still waiting.
    link.client.stop();
}

TEST(OrbalinkConnector, BadFramesFromTheClientAreRefusedAndTheLinkGoesOn)
{
    Link link;
    link.connector.applicationStartTimeOut = 1500;
    QSignalSpy refused(&link.receiver, &CopyDataServer::frameRefused);
    // Each entry answers a command. raw sends the file as it is, stall sends it and then stays
    // silent, die sends it and exits, and reply answers normally.
    link.client.script({"raw OVERSIZE big.bin", "stall STALL half.bin", "die DIE half.bin", "reply GOOD good.txt"});
    // The head claims copyDataMaxFrame + 1 bytes, that is 1048577, one past the 1048576 limit
    // named in the diary text.
    link.client.file("big.bin", frameHead(copyDataMaxFrame + 1) + QByteArray(64, 'x'));
    // The head promises 100 bytes but fewer follow, so the receiver waits for the rest.
    link.client.file("half.bin", frameHead(100) + "APIMESSAGETYPE=RECEIVEDOFFERS=1");
    // This answer uses LF alone between the header and the line.
    link.client.file("good.txt", "APIMESSAGETYPE=SUBSTITUTEPRODUCTS=1\nOEP_TTT|1.0|1");

    ASSERT_TRUE(link.connector.sendMessage("OVERSIZE="));
    // The refusal may already be counted before wait() starts, hence the size check.
    ASSERT_TRUE(refused.wait(3000) || refused.size() == 1);
    EXPECT_TRUE(refused.last().first().toString().startsWith("frame of 1048577 bytes"));
    ASSERT_TRUE(link.connector.sendMessage("STALL="));
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused.size() == 2; }, 3000));
    EXPECT_EQ(refused.last().first().toString(), "message not completed within 500 ms");
    ASSERT_TRUE(link.connector.sendMessage("DIE="));
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused.size() == 3; }, 3000));
    EXPECT_EQ(refused.last().first().toString(), "connection closed inside a message");
    // The cut-off RECEIVEDOFFERS block never reaches the store.
    EXPECT_TRUE(link.connector.localStores.receivedOffers.isEmpty());
    const QString diary = todaysDiary();
    EXPECT_TRUE(diary.contains("error.copyData > message refused: frame of 1048577 bytes exceeds 1048576"));
    EXPECT_TRUE(diary.contains("error.copyData > message refused: connection closed inside a message"));

    // The client died; the next message starts a new one, which answers.
    QTest::qWait(1600);
    ASSERT_TRUE(link.connector.sendMessage("GOOD="));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !link.connector.localStores.substituteProducts.isEmpty(); }, 5000));
    EXPECT_EQ(link.connector.localStores.substituteProducts, QStringList({"OEP_TTT|1.0|1"}));
}
