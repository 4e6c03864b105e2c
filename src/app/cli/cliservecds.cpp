/*
 * Runs the serve-cds command. It checks the bind address, port and optional token file from the
 * command line, then opens the reference database. It builds a CdsService over that database and a
 * CdsHttpServer in front of the service, then blocks in the Qt event loop until SIGTERM or SIGINT
 * arrives. Stopping goes through a socket pair: the signal handler writes one byte, and a
 * QSocketNotifier on the other end quits the loop on the main thread. Log lines go to standard
 * error.
 */
#include "app/cli/cliservecds.h"

#include "app/cli/clicommon.h"
#include "cds/cdsservice.h"
#include "cds/server/cdshttpserver.h"
#include "core/datamodule.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace tavrex {

namespace {

// The two ends of the socket pair made in cliServeCds, -1 until then: the signal handler writes to
// [1] and the notifier reads [0].
int signalPipe[2] = {-1, -1};

void onStopSignal(int)
{
    const char byte = 1;
    // Nothing else is safe in a signal handler; the event loop reads it.
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

void logToStderr(const QString &line)
{
    const QByteArray text = cliText(line).toUtf8() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}

// Command-line mistakes end with status 2, whatever cliFail itself returns, after pointing to the
// command's help.
int usage(const QString &message)
{
    cliFail(message + QStringLiteral(" (see tavrex-cli serve-cds --help)"));
    return 2;
}

} // namespace

int cliServeCds(const CliArgs &args)
{
    QHostAddress address(QHostAddress::LocalHost);
    if (args.has("bind")) {
        const QString bind = args.value("bind");
        if (bind == QLatin1String("localhost"))
            address = QHostAddress(QHostAddress::LocalHost);
        else if (!address.setAddress(bind))
            return usage(QStringLiteral("serve-cds: not an IP address: ") + bind);
    }
    // The range check admits 0; the URL logged later uses the port that listenOn reports, not this
    // value.
    int port = 8787;
    if (args.has("port")) {
        bool ok = false;
        port = args.value("port").toInt(&ok);
        if (!ok || port < 0 || port > 65535)
            return usage(QStringLiteral("serve-cds: not a port number: ") + args.value("port"));
    }
    QByteArray token;
    if (args.has("token-file")) {
        QFile f(args.value("token-file"));
        if (!f.open(QIODevice::ReadOnly))
            return cliFail(QStringLiteral("cannot read the token file ") + f.fileName() + QStringLiteral(": ")
                           + f.errorString());
        // At most 4096 bytes are read, and surrounding whitespace such as a trailing newline is
        // trimmed, so a file holding only whitespace is refused as empty.
        token = f.read(4096).trimmed();
        if (token.isEmpty())
            return cliFail(QStringLiteral("the token file is empty: ") + f.fileName());
    }
    // Anyone who reaches the port can ask: beyond this machine only with a token.
    if (!address.isLoopback() && token.isEmpty())
        return cliFail(QStringLiteral("serve-cds: binding to ") + address.toString()
                       + QStringLiteral(" (not a loopback address) needs --token-file"));

    Database db;
    int rc = 0;
    if (!cliOpenReference(db, args.value("db"), {QStringLiteral("GY_GYOGYSZER"), QStringLiteral("INTERAKCIO")}, &rc))
        return rc;
    CdsOptions options = cdsOptionsFromSettings();
    // The reference date is derived from the database file's name, not from its contents.
    options.referenceDate = databaseVersionOf(QFileInfo(db.path()).fileName());
    CdsService service(&db, options);
    CdsServerOptions serverOptions;
    serverOptions.token = token;
    serverOptions.corsOrigins = cdsCorsOriginsFromSettings();
    serverOptions.log = logToStderr;
    cdsConnectionLimitsFromSettings(serverOptions);
    CdsHttpServer server(&service, serverOptions);

    // The pair is made before the handlers are installed below, so a stop signal never arrives
    // while the write end is still -1.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return cliFail(QStringLiteral("serve-cds: cannot make the signal socket pair"));
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    // The slot drains the one byte, then disables the notifier so that later signal bytes do not
    // call quit again.
    QObject::connect(&notifier, &QSocketNotifier::activated, &notifier, [&notifier] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &byte, 1);
        notifier.setEnabled(false);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    QString error;
    const quint16 listening = server.listenOn(address, quint16(port), &error);
    // A result of 0 means listening failed and error holds the reason; otherwise it is the port
    // actually bound.
    if (listening == 0)
        return cliFail(QStringLiteral("serve-cds: cannot listen on ") + address.toString() + QLatin1Char(':')
                       + QString::number(port) + QStringLiteral(": ") + error);
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
        ? QLatin1Char('[') + address.toString() + QLatin1Char(']') : address.toString();
    logToStderr(QStringLiteral("serve-cds: listening on http://") + host + QLatin1Char(':') + QString::number(listening)
                + QStringLiteral("/cds-services (reference file ") + QFileInfo(db.path()).fileName()
                + (token.isEmpty() ? QStringLiteral(", no token)") : QStringLiteral(", token required)")));
    // Returns once the notifier's slot has called quit.
    const int status = QCoreApplication::exec();
    logToStderr(QStringLiteral("serve-cds: stopped"));
    return status;
}

} // namespace tavrex
