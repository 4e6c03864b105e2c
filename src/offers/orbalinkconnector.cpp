/*
 * Keeps the link to the separate offers client. It finds the executable beside the program or in
 * the install folder named in the registry, starts it detached with the user's login values, and
 * hands it text over the copy-data channel named clientServerName. sendMessage always goes through
 * ensureClientRunning, which looks for the client's window first and starts the client only when
 * asked and when the last attempt is older than applicationStartTimeOut. Answers arrive in
 * receiveMessage, which parses them into blocks, stores each known block in localStores or
 * pleaseWaitFile, merges settings, then raises the callbacks. Settings are read back by name
 * through the getSetting family.
 */
#include "offers/orbalinkconnector.h"

#include "core/appdirs.h"
#include "core/copydata.h"
#include "core/diary.h"
#include "core/settings.h"
#include "offers/orbalinkmessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <exception>

namespace tavrex {

// The birth date is reset to a fixed date, not to a null one. The constructor calls this, so every
// new patient starts from the same values.
void TpatientInfo::clearValues()
{
    patientID.clear();
    TAJ.clear();
    birthDate = QDateTime(QDate(1900, 1, 1), QTime(0, 0));
    fullNameStr.clear();
    zip.clear();
    township.clear();
    address.clear();
    bnoList.clear();
    phoneNumber.clear();
    phoneNumber2.clear();
    contracted = false;
    gender.clear();
}

// The last start attempt begins far in the past, so the first call of ensureClientRunning may
// start the client at once.
TOrbalinkConnector::TOrbalinkConnector()
    : clientServerName(copyDataServerName(QStringLiteral("OrbalinkInterface")))
    , m_lastStartAttempt(QDate(1899, 12, 30), QTime(0, 0))
{
}

QString TOrbalinkConnector::clientFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("ob.exe");
#else
    return QStringLiteral("ob");
#endif
}

// The copy beside the program is preferred; otherwise the registry's install folder is used. An
// empty result means no executable was found and stops the start.
QString TOrbalinkConnector::clientExecutable() const
{
    const QString beside = programDir() + QStringLiteral("ob/") + clientFileName();
    if (QFileInfo(beside).isFile())
        return beside;
    QString installDir = readKeyString(RegistryRoot::CurrentUser, QStringLiteral("SOFTWARE\\QMT\\Orbalink"),
                                       QStringLiteral("installDir"), QString());
    if (installDir.trimmed().isEmpty())
        return QString();
    installDir = withTrailingSlash(installDir);
    const QString installed = installDir + clientFileName();
    return QFileInfo(installed).isFile() ? installed : QString();
}

bool TOrbalinkConnector::startClient(const QString &executable)
{
    // Every switch is one argument of its own; no shell sees the values.
    const QStringList arguments = {
        QStringLiteral("/userName=") + user.userName,
        QStringLiteral("/passWord=") + user.password,
        QStringLiteral("/clientSoftware=") + user.clientSoftware,
        QStringLiteral("/doctorStampNumber=") + user.doctorStampNumber,
        QStringLiteral("/zip=") + user.zip,
        QStringLiteral("/township=") + user.township,
        QStringLiteral("/county=") + user.county,
        QStringLiteral("/district=") + user.district,
    };
    // The client runs detached with its own folder as working folder. A failed start is written to
    // both logs and returns false.
    if (!QProcess::startDetached(executable, arguments, QFileInfo(executable).absolutePath())) {
        errorLog(QStringLiteral("ensureClientRunning > the client could not be started: ") + executable);
        writeDiaryError(QStringLiteral("Orbalink.ensureClientRunning"),
                        QStringLiteral("the client could not be started: ") + executable);
        return false;
    }
    // Waits for the client's window for up to applicationStartTimeOut, processing events between
    // checks so this program keeps answering. With the default 10000 the loop gives up after about
    // ten seconds.
    QElapsedTimer waited;
    waited.start();
    while (!m_clientWindow && waited.elapsed() < applicationStartTimeOut) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        m_clientWindow = copyDataServerExists(clientServerName, 100);
    }
    if (!m_clientWindow)
        writeDiaryError(QStringLiteral("Orbalink.ensureClientRunning"),
                        QStringLiteral("the client's window did not appear within %1 ms").arg(applicationStartTimeOut));
    return m_clientWindow;
}

bool TOrbalinkConnector::ensureClientRunning(bool startIfMissing)
{
    // The window flag is refreshed on every call, so clientWindowFound reports the latest check.
    m_clientWindow = copyDataServerExists(clientServerName);
    if (m_clientWindow || !startIfMissing)
        return m_clientWindow;
    const QDateTime now = QDateTime::currentDateTime();
    // A start attempt within the last applicationStartTimeOut milliseconds returns false without
    // trying again, so messages sent while the client is coming up are dropped rather than
    // starting it many times. The time is recorded before the executable lookup, so a missing
    // executable also waits out the interval.
    if (m_lastStartAttempt.msecsTo(now) <= applicationStartTimeOut)
        return false;
    m_lastStartAttempt = now;
    const QString executable = clientExecutable();
    if (executable.isEmpty())
        return false;
    return startClient(executable);
}

// Only the message's keyword goes into the diary, not the values after the first '='.
bool TOrbalinkConnector::sendMessage(const QString &text)
{
    if (!ensureClientRunning(true)) {
        log(QStringLiteral("A Orbalink kliens nincs elindítva és nem indítható el."));
        writeDiaryError(QStringLiteral("Orbalink.sendMessage"),
                        QStringLiteral("no client, message dropped: ") + orbalink::keyword(text));
        return false;
    }
    // A client that runs but does not take the message within sendTimeOut is logged and reported
    // as false.
    if (!sendCopyData(clientServerName, text, sendTimeOut, handleOfMessageReceiver)) {
        writeDiaryError(QStringLiteral("Orbalink.sendMessage"),
                        QStringLiteral("the client did not take the message within %1 ms: ").arg(sendTimeOut)
                            + orbalink::keyword(text));
        return false;
    }
    return true;
}

bool TOrbalinkConnector::requestPleaseWaitFile()
{
    return sendMessage(orbalink::getPleaseWaitFile());
}

bool TOrbalinkConnector::callForOffers(const QString &tttCode, int amount, const QString &title)
{
    return sendMessage(orbalink::callForOffers(tttCode, amount, title));
}

QString TOrbalinkConnector::getSetting(const QString &name, const QString &def) const
{
    // Names match case-insensitively and the first line wins. A line without '=' matches by its
    // whole text and gives an empty value, not def.
    for (const QString &line : localStores.Settings) {
        const int eq = line.indexOf(QLatin1Char('='));
        const QString lineName = eq >= 0 ? line.left(eq) : line;
        if (lineName.compare(name, Qt::CaseInsensitive) == 0)
            return eq >= 0 ? line.mid(eq + 1) : QString();
    }
    return def;
}

bool TOrbalinkConnector::getBoolSetting(const QString &name, bool def) const
{
    // Only the exact text "1" is true; "true" or " 1" read as false.
    return getSetting(name, def ? QStringLiteral("1") : QStringLiteral("0")) == QLatin1String("1");
}

int TOrbalinkConnector::getIntSetting(const QString &name, int def) const
{
    bool ok = false;
    // A value that is not an integer, such as "abc" or an empty one, gives def.
    const int value = getSetting(name, QString::number(def)).trimmed().toInt(&ok);
    return ok ? value : def;
}

// Each trimmed non-empty line replaces the first stored line with the same name, compared
// case-insensitively, or is appended. All of these lines are passed to OnSettingsArrive, even ones
// whose value did not change. The callback runs even when the list is empty.
void TOrbalinkConnector::mergeSettings(const QStringList &lines)
{
    QStringList changed;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        changed.append(line);
        const QString name = line.section(QLatin1Char('='), 0, 0);
        bool replaced = false;
        for (QString &existing : localStores.Settings) {
            if (existing.section(QLatin1Char('='), 0, 0).compare(name, Qt::CaseInsensitive) == 0) {
                existing = line;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            localStores.Settings.append(line);
    }
    if (OnSettingsArrive)
        OnSettingsArrive(changed);
}

void TOrbalinkConnector::receiveMessage(const QString &text)
{
    // types is set right after parsing, so if handling a block throws, the callbacks below still
    // run for the types read. If parsing itself throws, they do not run.
    QString types;
    try {
        const orbalink::ApiMessage message = orbalink::parseApiMessage(text);
        types = message.types;
        for (const orbalink::ApiBlock &block : message.blocks) {
            if (block.type == orbalink::blockPrescribedProducts)
                localStores.prescribedProducts = block.lines;
            else if (block.type == orbalink::blockRequestedProducts)
                localStores.requestedProducts = block.lines;
            else if (block.type == orbalink::blockReceivedOffers)
                localStores.receivedOffers = block.lines;
            else if (block.type == orbalink::blockSubstituteProducts)
                localStores.substituteProducts = block.lines;
            else if (block.type == orbalink::blockSettings)
                mergeSettings(block.lines);
            else if (block.type == orbalink::blockPleaseWaitFile)
                pleaseWaitFile = block.lines.join(QStringLiteral("\r\n")).trimmed();
        }
        // Logged only when at least one block was read; text with no header at all is dropped
        // silently.
        if (message.stoppedEarly && !message.blocks.isEmpty())
            writeDiaryError(QStringLiteral("Orbalink.receiveMessage"),
                            QStringLiteral("a line that is not a block header ended the message after ") + types);
    } catch (const std::exception &e) {
        errorLog(QStringLiteral("OrbalinkMessageArrived.2 > ") + QString::fromLocal8Bit(e.what()));
    }
    // types has the form ";A;B;", so searching with both semicolons matches whole type names only.
    // OnOfferDataArrive runs before OnDataArrive.
    if (types.contains(QLatin1Char(';') + orbalink::blockReceivedOffers + QLatin1Char(';')) && OnOfferDataArrive)
        OnOfferDataArrive();
    if (!types.isEmpty() && OnDataArrive)
        OnDataArrive(types);
}

void TOrbalinkConnector::log(const QString &text) const
{
    if (OnLog)
        OnLog(QStringLiteral("Orbalink : ") + text);
}

void TOrbalinkConnector::timedLog(const QString &text) const
{
    log(text + QStringLiteral("     [") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss:zzz "))
        + QLatin1Char(']'));
}

void TOrbalinkConnector::errorLog(const QString &text) const
{
    timedLog(QStringLiteral("error.") + text);
}

} // namespace tavrex
