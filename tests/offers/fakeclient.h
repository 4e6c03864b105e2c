#pragma once
// The stand-in offers client for one test: a program folder holding
// ob/ob (a copy of the fakeob program) with its script, a receiving socket
// for this program's side, and what the client wrote down.
#include "core/appdirs.h"
#include "core/copydata.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace tavrex::test {

class FakeClient
{
public:
    FakeClient()
        : m_previousProgramDir(programDir())
    {
        QDir().mkpath(m_dir.path() + "/ob");
        QFile::copy(QStringLiteral(TAVREX_FAKE_OB), clientPath());
        QFile(clientPath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setProgramDir(m_dir.path());
    }
    ~FakeClient()
    {
        stop();
        setProgramDir(m_previousProgramDir);
    }

    QString folder() const { return m_dir.path() + "/"; }
    QString clientPath() const { return m_dir.path() + "/ob/ob"; }
    QString serverName() const { return m_dir.path() + "/client.sock"; }
    QString receiverName() const { return m_dir.path() + "/receiver.sock"; }

    // The script lines after "server=".
    void script(const QStringList &lines)
    {
        writeFile(m_dir.path() + "/ob/fakeob.txt", ("server=" + serverName() + "\n" + lines.join('\n')).toUtf8());
    }
    void file(const QString &name, const QByteArray &bytes) { writeFile(m_dir.path() + "/ob/" + name, bytes); }

    // The messages the client got, "\r", "\n", "\t" written as escapes, each
    // followed by a tab, "@" and the receiving socket it was given.
    QStringList received() const { return lines("received.log"); }
    QStringList arguments() const { return lines("arguments.log"); }
    bool waitForReceived(int count, int ms = 5000) const
    {
        return QTest::qWaitFor([&] { return received().size() >= count; }, ms);
    }
    // Ends the running client by the process id it wrote down.
    void stop()
    {
        const QString pidFile = m_dir.path() + "/ob/pid";
        bool ok = false;
        const qint64 pid = QString::fromUtf8(readFile(pidFile)).trimmed().toLongLong(&ok);
        if (ok && pid > 0)
            ::kill(pid_t(pid), SIGTERM);
        QFile::remove(pidFile);
    }

private:
    QStringList lines(const QString &name) const
    {
        return QString::fromUtf8(readFile(m_dir.path() + "/ob/" + name)).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir m_dir;
    QString m_previousProgramDir;
};

} // namespace tavrex::test
