/*
 * Hands an in-process Jet import to the helper program beside the tool, passing the Jet file and
 * the SQLite output after "--" so that neither is read as an option. On Unix this process is
 * replaced by the helper. Elsewhere the helper runs as a child with its output forwarded, and its
 * exit code becomes the result.
 */
#include "app/cli/clijetreader.h"

#include "app/cli/clicommon.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>
#endif

#include <cstdio>

namespace tavrex {

int becomeJetReader(const QString &mdbPath, const QString &sqlitePath)
{
    const QString reader = jetImportHelper();
    if (reader.isEmpty())
        return cliFail(QStringLiteral("the Jet reader (tavrex-jetreader) is not beside the program"));
    const QStringList args = {QStringLiteral("import-jet"), QStringLiteral("--in-process"), QStringLiteral("--"),
                              mdbPath, sqlitePath};
    // Output still buffered here must reach the streams before execv discards this process's
    // buffers, or before the child writes to the same streams.
    std::fflush(stdout);
    std::fflush(stderr);
#ifdef Q_OS_UNIX
    // The same process goes on as the reader: whoever watches it (the
    // isolated import's time and memory bounds) watches the reader.
    std::vector<QByteArray> bytes{QFile::encodeName(reader)};
    for (const QString &a : args)
        bytes.push_back(QFile::encodeName(a));
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    // execv comes back only when it fails, with errno set, so the error below is reached only
    // then.
    execv(argv[0], argv.data());
    return cliFail(QStringLiteral("cannot start the Jet reader ") + reader + QStringLiteral(": ")
                   + QString::fromLocal8Bit(std::strerror(errno)));
#else
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(reader, args);
    if (!p.waitForStarted(10000))
        return cliFail(QStringLiteral("cannot start the Jet reader ") + reader);
    p.waitForFinished(-1);
    // A helper that crashes or is killed reports no usable exit code, so it counts as failure with
    // status 1.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : 1;
#endif
}

} // namespace tavrex
