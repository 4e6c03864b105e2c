#pragma once
// Text sent to the main window by another program: one frame per message on
// a local socket named after the main window's class, a 4-byte big-endian
// length followed by the text in Windows-1250 (zero-terminated or not).
// Only processes of the same user can connect.
#include <QByteArray>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace tavrex {

inline constexpr int copyDataMaxFrame = 1 << 20;

// The socket name: "TfrmMain" inside the user's runtime folder (Unix) or as
// it stands (Windows).
QString copyDataServerName(const QString &windowClass = QStringLiteral("TfrmMain"));

// The text of a message: the bytes up to the first zero, Windows-1250;
// "semmi" when there is nothing to read.
QString copyDataText(const QByteArray &payload);
// What the main window shows: "arrived = " + text, then the name (before the
// first "=", trimmed, upper-cased) and the value on their own lines.
QString arrivedMessage(const QString &text);

// One frame for a text.
QByteArray copyDataFrame(const QString &text);
// Sends one text to a running main window; false when none answers.
bool sendCopyData(const QString &serverName, const QString &text, int timeoutMs = 3000);

class CopyDataServer : public QObject {
    Q_OBJECT
public:
    explicit CopyDataServer(QObject *parent = nullptr);
    ~CopyDataServer() override;
    // Listens on the name; a stale socket left by a crashed run is replaced,
    // a live one is left to its owner (false).
    bool listen(const QString &serverName);
    QString serverName() const;

signals:
    // The text of one frame ("semmi" for a frame that cannot be read).
    void textArrived(const QString &text);

private:
    void onConnection();
    void readFrames(QLocalSocket *socket);
    QLocalServer *m_server;
};

} // namespace tavrex
