#pragma once
// The link to the offers client, a separate program of the maker: starts it
// on demand, sends it text messages and reads the data blocks it answers
// with. On this platform a "window" of the client is a local socket named
// after its window class ("OrbalinkInterface"); the receiving window of this
// program is the local socket named in handleOfMessageReceiver, given with
// every message so that the client knows where to answer.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace tavrex {

struct TuserInfo {
    QString userName;
    QString password;
    QString doctorStampNumber;
    QString county;
    QString township;
    QString district;
    QString zip;
    QString clientSoftware;
};

struct TpatientInfo {
    TpatientInfo() { clearValues(); }
    void clearValues();

    QString patientID;
    QString TAJ;
    QDateTime birthDate;
    QString fullNameStr;
    QString zip;
    QString township;
    QString address;
    QStringList bnoList;
    QString phoneNumber;
    QString phoneNumber2;
    bool contracted = false;
    QString gender;
};

struct TlocalStores {
    QStringList requestedProducts;
    QStringList receivedOffers;
    QStringList prescribedProducts;
    QStringList substituteProducts;
    QStringList ReplacedProducts;
    QStringList ErasedProducts;
    QStringList Settings;
    QStringList OrderedQuantityOnFormOpen;
};

class TOrbalinkConnector
{
public:
    TOrbalinkConnector();

    QString pleaseWaitFile;
    QString handleOfMessageReceiver;
    TlocalStores localStores;
    int applicationStartTimeOut = 10000;
    TpatientInfo patient;
    TuserInfo user;

    std::function<void(const QString &message)> OnLog;
    std::function<void(const QString &arrivedDataTypes)> OnDataArrive;
    std::function<void(const QStringList &modifiedSettings)> OnSettingsArrive;
    std::function<void()> OnOfferDataArrive;
    std::function<void()> OnNewPatient; // for hosts; never raised here

    // Where the client listens (the socket of its "OrbalinkInterface" window).
    QString clientServerName;
    // How long one message may take to be handed over once the client runs.
    int sendTimeOut = 3000;

    // The client executable beside the program: "ob/ob.exe" (Windows) or "ob/ob".
    static QString clientFileName();

    // True when the client's window exists afterwards; with the start flag a
    // missing client is started (at most once per applicationStartTimeOut).
    bool ensureClientRunning(bool startIfMissing);
    // False when the message could not be handed to the client (dropped).
    bool sendMessage(const QString &text);
    bool requestPleaseWaitFile();
    bool callForOffers(const QString &tttCode, int amount, const QString &title);

    QString getSetting(const QString &name, const QString &def) const;
    bool getBoolSetting(const QString &name, bool def) const;
    int getIntSetting(const QString &name, int def) const;

    // One message of the client that the receiving window does not handle itself.
    void receiveMessage(const QString &text);

    void log(const QString &text) const;
    void timedLog(const QString &text) const;
    void errorLog(const QString &text) const;

    bool clientWindowFound() const { return m_clientWindow; }

private:
    QString clientExecutable() const;
    bool startClient(const QString &executable);
    void mergeSettings(const QStringList &lines);

    bool m_clientWindow = false;
    QDateTime m_lastStartAttempt;
};

} // namespace tavrex
