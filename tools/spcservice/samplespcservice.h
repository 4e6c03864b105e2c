#pragma once
// A small stand-in for the maker's SPC service, for runs and tests without
// the internet: it listens on 127.0.0.1 only and answers the root page, the
// service's WSDL and getXMLDrugSPC from the sample databases (the reference
// database maps a TTT code to its SPC id, the local SPC database holds the
// chapters).
#include <QHash>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

namespace tavrex {

class SampleSpcService : public QTcpServer {
    Q_OBJECT
public:
    // dataDir holds the reference database (the newest qmt*.mdb) and
    // Alkel_htm_AlkID.mdb.
    explicit SampleSpcService(const QString &dataDir, QObject *parent = nullptr);

    // Listens on 127.0.0.1 (port 0: any free port).
    bool start(quint16 port = 0);
    QString base() const;

    // The answer string of getXMLDrugSPC: "<SPC ...>" with the chapters of
    // the code (all, or the one section asked for), or "NO_DATA".
    QString spcText(const QString &ttt, const QString &sectionId) const;

private:
    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray body;
    };
    static constexpr qsizetype MaxRequestBytes = 1024 * 1024;
    void onConnection();
    void onData(QTcpSocket *socket);
    QByteArray answer(const Request &request) const;

    QString m_referencePath;
    QString m_spcPath;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

} // namespace tavrex
