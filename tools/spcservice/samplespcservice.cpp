/*
 * Runs a minimal HTTP/1.1 server on the loopback address that answers SPC lookups from two local
 * databases. Each socket's bytes collect in m_buffers until the headers and the declared body are
 * complete. answer() then picks a reply by method and path, and the socket is closed after that
 * single reply. For getXMLDrugSPC, spcText() maps the TTT code to an SPC id in the reference
 * database and gathers the chapters from the SPC database. Database failures come back as SOAP
 * faults with status 500.
 */
#include "samplespcservice.h"

#include "core/database.h"
#include "core/datamodule.h"
#include "core/jetsql.h"
#include "services/soapenvelope.h"
#include "services/webservices.h"

#include <QDate>
#include <QDir>
#include <QTcpSocket>

namespace tavrex {

namespace {

QByteArray httpResponse(int status, const QByteArray &type, const QByteArray &body)
{
    // Only 200, 404 and 500 have their own reason text; any other status, such as the 400 for an
    // oversized request, reads "Bad Request".
    const QByteArray reason = status == 200 ? "OK" : status == 404 ? "Not Found" : status == 500 ? "Internal Server Error" : "Bad Request";
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: " + type
           + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

QByteArray soap(const QByteArray &bodyContent)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>"
        + bodyContent + "</soapenv:Body></soapenv:Envelope>";
}

QByteArray fault(const QString &text)
{
    // Escaping keeps the fault well-formed inside faultstring: "a<b" is sent as "a&lt;b".
    return soap("<soapenv:Fault><faultcode>soapenv:Client</faultcode><faultstring>" + text.toHtmlEscaped().toUtf8()
                + "</faultstring></soapenv:Fault>");
}

// An attribute value: the markup's quotes and angle brackets as entities.
QString attribute(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

SampleSpcService::SampleSpcService(const QString &dataDir, QObject *parent)
    : QTcpServer(parent)
{
    const QDir dir(dataDir);
    // The file is chosen for today's date. An empty name leaves m_referencePath empty, and spcText
    // then throws instead of opening anything.
    const QString reference = chooseDatabaseFile(dir.path(), QDate::currentDate());
    m_referencePath = reference.isEmpty() ? QString() : dir.filePath(reference);
    m_spcPath = dir.filePath(QStringLiteral("Alkel_htm_AlkID.mdb"));
    connect(this, &QTcpServer::newConnection, this, &SampleSpcService::onConnection);
}

bool SampleSpcService::start(quint16 port)
{
    return listen(QHostAddress::LocalHost, port);
}

QString SampleSpcService::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(serverPort());
}

QString SampleSpcService::spcText(const QString &ttt, const QString &sectionId) const
{
    Database reference, spc;
    QString error;
    // Both databases are opened anew, read only, on every request. A failure throws, and answer()
    // turns it into a SOAP fault.
    if (m_referencePath.isEmpty() || !openDatabaseFile(reference, m_referencePath, Database::ReadOnly, &error)
        || !openDatabaseFile(spc, m_spcPath, Database::ReadOnly, &error))
        throw WebServiceError(QStringLiteral("the sample data cannot be opened: ") + error);
    Query q(&reference);
    // An unknown TTT code or a failed query yields the protocol's "NO_DATA" answer rather than an
    // error.
    if (!q.open(QStringLiteral("select ALK_ID from GY_GYOGYSZER where TTT_OEP = ") + quotedStr(ttt.trimmed())) || q.eof())
        return QStringLiteral("NO_DATA");
    const QString id = q.asString(QStringLiteral("ALK_ID")).trimmed();
    QString sql = QStringLiteral("SELECT e.AlkBekKod, e.AlkHtml, b.AlkBekNev FROM AlkEl_htm_AlkID e LEFT JOIN AlkBek b ON "
                                 "e.AlkBekKod = b.AlkBekKod WHERE e.AlkEl_FI = ")
                  + quotedStr(id) + QStringLiteral(" AND e.AlkBekKod <> '99' AND ucase(e.AlkBekKod) <> 'STYLE'");
    // "all" in any letter case asks for every chapter. Any other value is used as one chapter
    // code, so "4.2" returns only section 4.2.
    if (sectionId.compare(QLatin1String("all"), Qt::CaseInsensitive) != 0)
        sql += QStringLiteral(" AND e.AlkBekKod = ") + quotedStr(sectionId.trimmed());
    Query chapters(&spc);
    if (id.isEmpty() || !chapters.open(sql + QStringLiteral(" ORDER BY b.AlkBekSort")) || chapters.eof())
        return QStringLiteral("NO_DATA");
    QString out = QStringLiteral("<SPC drugId=\"%1\" drugCodeBase=\"TTT\">").arg(attribute(ttt));
    for (; !chapters.eof(); chapters.next()) {
        // Code and header are attribute values and are escaped here. The chapter HTML is not,
        // because answer() escapes the whole SPC string once when placing it inside ns1:return.
        out += QStringLiteral("<section sectionID=\"%1\" sectionHeader=\"%2\"><htmlContent>%3</htmlContent></section>")
                   .arg(attribute(chapters.asString(QStringLiteral("AlkBekKod"))),
                        attribute(chapters.asString(QStringLiteral("AlkBekNev"))),
                        chapters.asString(QStringLiteral("AlkHtml")));
    }
    return out + QStringLiteral("</SPC>");
}

void SampleSpcService::onConnection()
{
    while (QTcpSocket *socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The buffer entry lives until the socket is deleted after disconnecting, so a client that
        // hangs up mid-request leaves no buffer behind.
        connect(socket, &QObject::destroyed, this, [this, socket] { m_buffers.remove(socket); });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
    }
}

void SampleSpcService::onData(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // Until the blank line ending the headers has arrived, the bytes wait in the buffer for the
    // next readyRead.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    Request r;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    r.method = first.value(0);
    r.path = first.value(1);
    qsizetype length = 0;
    for (const QByteArray &line : lines.mid(1))
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    if (length < 0 || length > MaxRequestBytes) {
        socket->write(httpResponse(400, "text/plain", "bad request"));
        socket->disconnectFromHost();
        return;
    }
    // The body must be complete: with headers ending at offset 100 and a length of 50, at least
    // 154 bytes are needed.
    if (buffer.size() < headerEnd + 4 + length)
        return;
    r.body = buffer.mid(headerEnd + 4, length);
    buffer.clear();
    socket->write(answer(r));
    socket->disconnectFromHost();
}

QByteArray SampleSpcService::answer(const Request &r) const
{
    if (r.method == "GET" && r.path == "/")
        return httpResponse(200, "text/html; charset=utf-8",
                            "<!DOCTYPE html><html><body><p>Tavrex sample SPC service</p></body></html>");
    // The WSDL's address is built from base(), so it names the port actually bound, including one
    // the system chose for port 0.
    if (r.method == "GET" && r.path == SpcWsdlPath.latin1())
        return httpResponse(
            200, "text/xml; charset=utf-8",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" "
            "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" targetNamespace=\"http://qmt\">"
            "<service name=\"DrugSPCService\"><port name=\"DrugSPCPort\"><soap:address location=\""
                + base().toUtf8() + "/qmt_ws/services/DrugSPC\"/></port></service></definitions>");
    if (r.method == "POST" && r.path == "/qmt_ws/services/DrugSPC") {
        const SoapResponse request = parseSoapEnvelope(r.body);
        if (!request.valid || request.payload.name != QLatin1String("getXMLDrugSPC"))
            return httpResponse(500, "text/xml; charset=utf-8", fault(QStringLiteral("unknown request")));
        // A missing child element gives an empty string, which spcText looks up like any other
        // value.
        const auto param = [&](const char *name) {
            const XmlElement *e = request.payload.child(QString::fromLatin1(name));
            return e ? e->text.trimmed() : QString();
        };
        try {
            const QString text = spcText(param("DrugId"), param("SectionId"));
            return httpResponse(200, "text/xml; charset=utf-8",
                                soap("<ns1:getXMLDrugSPCResponse xmlns:ns1=\"http://qmt\"><ns1:return>"
                                     + text.toHtmlEscaped().toUtf8() + "</ns1:return></ns1:getXMLDrugSPCResponse>"));
        } catch (const WebServiceError &e) {
            return httpResponse(500, "text/xml; charset=utf-8", fault(e.message()));
        }
    }
    return httpResponse(404, "text/plain", "not found");
}

} // namespace tavrex
