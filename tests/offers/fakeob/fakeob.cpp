// A stand-in for the offers client, built with the tests. It listens on a
// local socket like the real client, writes every message it gets into
// received.log beside itself and answers as its script fakeob.txt (also
// beside itself) tells:
//   server=NAME           the socket to listen on
//   delay=MS              wait before listening (a client slow to appear)
//   reply KEYWORD FILE    send the text of FILE (UTF-8) as one message
//   raw KEYWORD FILE      send the bytes of FILE as they are
//   stall KEYWORD FILE    send the bytes of FILE and keep the connection open
//   die KEYWORD FILE      send the bytes of FILE and end at once
//   quit KEYWORD          end after the message
// KEYWORD is the message's keyword (upper case) or "*"; answers go to the
// receiving socket named in the message. Its process id is in "pid".
#include "core/copydata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

using namespace tavrex;

namespace {

struct Action {
    QString verb;
    QString keyword;
    QString file;
};

QString folder()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

void appendLine(const QString &fileName, const QString &line)
{
    QFile file(folder() + fileName);
    if (file.open(QIODevice::Append))
        file.write(line.toUtf8() + '\n');
}

QString escaped(QString text)
{
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return text;
}

QByteArray fileBytes(const QString &name)
{
    QFile file(folder() + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<QLocalSocket *> &stalled()
{
    static QList<QLocalSocket *> sockets;
    return sockets;
}

QLocalSocket *connectTo(const QString &server)
{
    auto *socket = new QLocalSocket;
    socket->connectToServer(server);
    if (!socket->waitForConnected(3000)) {
        delete socket;
        return nullptr;
    }
    return socket;
}

void act(const Action &action, const QString &replyTo)
{
    if (action.verb == QLatin1String("quit")) {
        QCoreApplication::exit(0);
        return;
    }
    if (action.verb == QLatin1String("reply")) {
        sendCopyData(replyTo, QString::fromUtf8(fileBytes(action.file)));
        return;
    }
    QLocalSocket *socket = connectTo(replyTo);
    if (!socket)
        return;
    socket->write(fileBytes(action.file));
    socket->waitForBytesWritten(3000);
    if (action.verb == QLatin1String("die")) {
        socket->flush();
        std::fflush(nullptr);
        ::_exit(3);
    }
    if (action.verb == QLatin1String("stall")) {
        stalled().append(socket);
        return;
    }
    socket->disconnectFromServer();
    delete socket;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    {
        QFile pid(folder() + QStringLiteral("pid"));
        if (pid.open(QIODevice::WriteOnly))
            pid.write(QByteArray::number(QCoreApplication::applicationPid()));
    }
    for (const QString &argument : app.arguments().mid(1))
        appendLine(QStringLiteral("arguments.log"), argument);

    QString serverName;
    int delay = 0;
    QList<Action> actions;
    for (const QString &raw : QString::fromUtf8(fileBytes(QStringLiteral("fakeob.txt"))).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("server=")))
            serverName = line.mid(7);
        else if (line.startsWith(QLatin1String("delay=")))
            delay = line.mid(6).toInt();
        else if (!line.isEmpty()) {
            const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            actions.append({parts.value(0), parts.value(1), parts.value(2)});
        }
    }
    if (serverName.isEmpty())
        return 2;
    if (delay > 0)
        QThread::msleep(delay);

    CopyDataServer server;
    QObject::connect(&server, &CopyDataServer::messageArrived, &app, [&](const QString &text, const QString &replyTo) {
        appendLine(QStringLiteral("received.log"), escaped(text) + QStringLiteral("\t@") + replyTo);
        const QString keyword = text.section(QLatin1Char('='), 0, 0).trimmed().toUpper();
        for (const Action &action : actions)
            if (action.keyword == QLatin1String("*") || action.keyword == keyword)
                act(action, replyTo);
    });
    if (!server.listen(serverName))
        return 1;
    appendLine(QStringLiteral("arguments.log"), QStringLiteral("--listening"));
    return app.exec();
}
