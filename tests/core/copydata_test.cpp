#include "core/copydata.h"

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace tavrex;

namespace {

QByteArray head(quint32 length)
{
    QByteArray h(4, '\0');
    qToBigEndian<quint32>(length, h.data());
    return h;
}

} // namespace

// A sender that keeps a frame alive with a byte now and then is cut off when
// the frame's time from its first byte is over.
TEST(CopyDataServer, TricklingFrameIsRefusedAtItsDeadline)
{
    QTemporaryDir runtime;
    const QString name = runtime.path() + QStringLiteral("/trickle");
    CopyDataServer server;
    server.setFrameTimeout(600);
    ASSERT_TRUE(server.listen(name));
    QSignalSpy refused(&server, &CopyDataServer::frameRefused);

    QLocalSocket client;
    client.connectToServer(name);
    ASSERT_TRUE(client.waitForConnected(3000));
    client.write(head(1000) + "x");
    client.flush();
    QElapsedTimer clock;
    clock.start();
    // A byte every 150 ms, for far longer than the time-out.
    while (refused.isEmpty() && clock.elapsed() < 4000) {
        QTest::qWait(150);
        if (client.state() == QLocalSocket::ConnectedState) {
            client.write("y");
            client.flush();
        }
    }
    ASSERT_EQ(refused.size(), 1);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_TRUE(refused.first().first().toString().contains(QStringLiteral("600 ms")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.connectionCount() == 0; }, 3000));

    // A frame sent whole on the same server still arrives.
    QSignalSpy arrived(&server, &CopyDataServer::textArrived);
    ASSERT_TRUE(sendCopyData(name, QStringLiteral("a=1")));
    ASSERT_TRUE(arrived.wait(3000) || arrived.size() == 1);
    EXPECT_EQ(arrived.first().first().toString(), QStringLiteral("a=1"));
}

// Many connections with unfinished frames hold no more than the bound
// together, and nothing once they are gone.
TEST(CopyDataServer, UnfinishedFramesOfAllConnectionsAreBounded)
{
    QTemporaryDir runtime;
    const QString name = runtime.path() + QStringLiteral("/held");
    CopyDataServer server;
    server.setFrameTimeout(60000);
    ASSERT_TRUE(server.listen(name));
    QSignalSpy refused(&server, &CopyDataServer::frameRefused);

    // Each sends 90% of a largest frame and waits.
    const int senders = 12;
    const int part = copyDataMaxFrame * 9 / 10;
    std::vector<std::unique_ptr<QLocalSocket>> clients;
    for (int i = 0; i < senders; ++i) {
        auto c = std::make_unique<QLocalSocket>();
        c->connectToServer(name);
        ASSERT_TRUE(c->waitForConnected(3000));
        c->write(head(quint32(copyDataMaxFrame)) + QByteArray(part, 'x'));
        clients.push_back(std::move(c));
    }
    QElapsedTimer clock;
    clock.start();
    qint64 mostHeld = 0;
    while (clock.elapsed() < 5000) {
        QTest::qWait(20);
        mostHeld = qMax(mostHeld, server.heldBytes());
        qint64 unsent = 0;
        for (const auto &c : clients)
            if (c->state() == QLocalSocket::ConnectedState)
                unsent += c->bytesToWrite();
        if (unsent == 0 && refused.size() + server.connectionCount() == senders
            && server.heldBytes() >= qint64(server.connectionCount()) * part)
            break;
    }
    EXPECT_LE(mostHeld, copyDataMaxHeldBytes + copyDataMaxFrame);
    EXPECT_LE(server.heldBytes(), copyDataMaxHeldBytes);
    EXPECT_GE(refused.size(), senders - int(copyDataMaxHeldBytes / part));
    EXPECT_TRUE(refused.first().first().toString().contains(QStringLiteral("hold more than")));

    for (auto &c : clients)
        c->abort();
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.connectionCount() == 0; }, 5000));
    EXPECT_EQ(server.heldBytes(), 0);
}
