#pragma once
// Text sent to a window by another program: one frame per message on a local
// socket named after the window's class, a 4-byte big-endian length followed
// by the text in Windows-1250 (zero-terminated or not). A sender that wants
// an answer puts the name of its own receiving socket after the zero byte
// (the text itself ends at the zero). Only processes of the same user can
// connect. A frame longer than copyDataMaxFrame, one cut short by the sender
// and one not complete copyDataFrameTimeoutMs after its first byte are refused
// with a diary line. Unfinished frames of all connections together hold at
// most copyDataMaxHeldBytes; the connection that would pass it is refused.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace tavrex {

inline constexpr int copyDataMaxFrame = 1 << 20;
inline constexpr int copyDataFrameTimeoutMs = 5000;
inline constexpr qint64 copyDataMaxHeldBytes = 4 * qint64(copyDataMaxFrame);

// The socket name: "TfrmMain" inside the user's runtime folder (Unix) or as
// it stands (Windows).
QString copyDataServerName(const QString &windowClass = QStringLiteral("TfrmMain"));

// The text of a message: the bytes up to the first zero, Windows-1250;
// "semmi" when there is nothing to read.
QString copyDataText(const QByteArray &payload);
// What the main window shows: "arrived = " + text, then the name (before the
// first "=", trimmed, upper-cased) and the value on their own lines. Each
// part longer than arrivedShownChars is cut there and "… (N characters)" added,
// so that a message of any length shows at once.
inline constexpr int arrivedShownChars = 500;
QString arrivedMessage(const QString &text);

// What follows the text's zero byte: the sender's receiving socket (empty
// when none was given).
QString copyDataReplyTo(const QByteArray &payload);

// Reading one frame from the start of the bytes received so far.
struct CopyDataFrameRead {
    enum Status {
        Incomplete, // more bytes must arrive (length is set once the head is there)
        Frame,      // a whole frame: payload, and consumed bytes taken from the start
        TooLong,    // the head announces more than copyDataMaxFrame
    };
    Status status = Incomplete;
    qint64 length = -1; // announced payload length
    QByteArray payload;
    qint64 consumed = 0;
};
CopyDataFrameRead readCopyDataFrame(QByteArrayView received);

// One frame for a text, with the sender's receiving socket when it wants answers.
QByteArray copyDataFrame(const QString &text, const QString &replyTo = QString());
// Sends one text to a running window; false when none answers.
bool sendCopyData(const QString &serverName, const QString &text, int timeoutMs = 3000,
                  const QString &replyTo = QString());
// True when a window listens on the name.
bool copyDataServerExists(const QString &serverName, int timeoutMs = 200);

class CopyDataServer : public QObject {
    Q_OBJECT
public:
    explicit CopyDataServer(QObject *parent = nullptr);
    ~CopyDataServer() override;
    // Listens on the name; a stale socket left by a crashed run is replaced,
    // a live one is left to its owner (false).
    bool listen(const QString &serverName);
    QString serverName() const;

    // Place named in the diary lines of refused frames.
    void setDiaryPlace(const QString &place) { m_diaryPlace = place; }
    // Time a frame has from its first byte to its last.
    void setFrameTimeout(int ms) { m_frameTimeoutMs = ms; }
    void setMaxHeldBytes(qint64 bytes) { m_maxHeldBytes = bytes; }
    // Bytes of unfinished frames held now, and the connections open.
    qint64 heldBytes() const;
    int connectionCount() const { return int(m_sockets.size()); }

signals:
    // The text of one frame ("semmi" for a frame that cannot be read).
    void textArrived(const QString &text);
    // The same frame with the sender's receiving socket (empty when not given).
    void messageArrived(const QString &text, const QString &replyTo);
    // A frame that was not delivered: too long, cut short or stalled.
    void frameRefused(const QString &reason);

private:
    void onConnection();
    void readFrames(QLocalSocket *socket);
    void refuse(QLocalSocket *socket, const QString &reason);
    void drop(QLocalSocket *socket);
    QLocalServer *m_server;
    QList<QLocalSocket *> m_sockets;
    QString m_diaryPlace = QStringLiteral("copyData");
    int m_frameTimeoutMs = copyDataFrameTimeoutMs;
    qint64 m_maxHeldBytes = copyDataMaxHeldBytes;
};

} // namespace tavrex
