/*
 * Builds the text messages sent to the offers client and parses its answers. Each outgoing message
 * is a keyword, then '=', then key=value fields, mostly separated by CR LF, though some use a bare
 * CR; keyword reads that first part back for logging. Incoming text is split into lines and read
 * as a run of blocks. Each block is headed by an APIMESSAGETYPE line giving its type and line
 * count, and the types are collected in ApiMessage::types. orderList builds the per-pharmacy item
 * text that several commands embed.
 */
#include "offers/orbalinkmessages.h"

#include <QRegularExpression>

namespace tavrex::orbalink {

namespace {
const QString crlf = QStringLiteral("\r\n");
} // namespace

// Any of CR LF, CR or LF ends a line, and one trailing empty element is dropped. So "a\r\nb\r\n"
// gives two lines, while "a\r\n\r\n" still gives "a" and one empty line.
QStringList splitLines(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(breaks);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// For example, "showSettings=" gives "SHOWSETTINGS"; text without '=' is taken whole.
QString keyword(const QString &text)
{
    const int eq = text.indexOf(QLatin1Char('='));
    return (eq >= 0 ? text.left(eq) : text).trimmed().toUpper();
}

QString valueAfterKeyword(const QString &text)
{
    const int eq = text.indexOf(QLatin1Char('='));
    return eq >= 0 ? text.mid(eq + 1) : QString();
}

// Keys match case-insensitively and the first match wins. The value is returned untrimmed, and a
// missing key gives an empty string.
QString fieldValue(const QStringList &lines, const QString &key)
{
    const QString wanted = key.trimmed().toUpper();
    for (const QString &line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).trimmed().toUpper() == wanted)
            return line.mid(eq + 1);
    }
    return QString();
}

ApiMessage parseApiMessage(const QString &text)
{
    ApiMessage message;
    const QStringList lines = splitLines(text);
    qsizetype position = 0;
    while (position < lines.size()) {
        const QString &header = lines.at(position);
        if (keyword(header) != QLatin1String("APIMESSAGETYPE")) {
            message.stoppedEarly = true;
            break;
        }
        const QString rest = valueAfterKeyword(header);
        const int eq = rest.indexOf(QLatin1Char('='));
        ApiBlock block;
        block.type = (eq >= 0 ? rest.left(eq) : rest).trimmed().toUpper();
        bool ok = false;
        // A missing, negative or unreadable count gives 0. The block then has no lines, and the
        // next line must be another header.
        qint64 count = eq >= 0 ? rest.mid(eq + 1).trimmed().toLongLong(&ok) : 0;
        if (!ok || count < 0)
            count = 0;
        // A count beyond the message (any number the client writes) takes the
        // lines that are there.
        const qint64 last = position + std::min<qint64>(count, lines.size() - 1 - position);
        for (qint64 i = position + 1; i <= last; ++i)
            block.lines.append(lines.at(i));
        // types starts and ends with ';', so each type name is enclosed on both sides.
        if (message.types.isEmpty())
            message.types = QLatin1Char(';') + block.type + QLatin1Char(';');
        else
            message.types += block.type + QLatin1Char(';');
        message.blocks.append(block);
        position = last + 1;
    }
    return message;
}

// The osszar field carries the running total up to and including that item. Quantities of 2 at 150
// and then 1 at 300 give 300, then 600.
QString orderList(const QString &pharmacyId, const QList<OrderedItem> &items)
{
    QString text = QStringLiteral("pharmacyID=") + pharmacyId + crlf;
    qint64 total = 0;
    const QString sep = QStringLiteral("\t ");
    for (const OrderedItem &item : items) {
        total += item.quantity * item.price;
        text += QStringLiteral("orderedItem=productID=") + item.productId + sep + QStringLiteral("amount=")
                + QString::number(item.quantity) + sep + QStringLiteral("productName=") + item.productName + sep
                + QStringLiteral("productPackSize=") + item.packSize + sep + QStringLiteral("title=") + item.title
                + sep + QStringLiteral("price=") + QString::number(item.price) + sep + QStringLiteral("osszar=")
                + QString::number(total) + crlf;
    }
    return text;
}

QString getSettings() { return QStringLiteral("getSettings="); }
QString getPleaseWaitFile() { return QStringLiteral("getPleaseWaitfile="); }

QString setLoginDefaults(const QString &clientSoftwareId, const QString &doctorFullName,
                         const QString &doctorStampNumber, const QString &userName, const QString &password,
                         const QString &zip, const QString &county, const QString &township,
                         const QString &district, const QString &streetAndOther)
{
    return QStringLiteral("setLoginDefaults=clientSoftwareId=") + clientSoftwareId + crlf
           + QStringLiteral("doctorFullName=") + doctorFullName + crlf + QStringLiteral("doctorStampNumber=")
           + doctorStampNumber + crlf + QStringLiteral("userName=") + userName + crlf + QStringLiteral("password=")
           + password + crlf + QStringLiteral("zip=") + zip + crlf + QStringLiteral("county=") + county + crlf
           + QStringLiteral("township=") + township + crlf + QStringLiteral("district=") + district + crlf
           + QStringLiteral("streetAndOther=") + streetAndOther;
}

QString newPatient() { return QStringLiteral("newPatient="); }

QString callForOffers(const QString &tttCode, int amount, const QString &title)
{
    return QStringLiteral("callForOffersFromDoctorRequest=ttt=") + tttCode.trimmed() + crlf
           + QStringLiteral("amount=") + QString::number(amount) + crlf + QStringLiteral("title=") + title;
}

QString callForOffersByProduct(const TproductIdentifier &product, const QString &title)
{
    return QStringLiteral("CALLFOROFFERSFROMDOCTORREQUEST=productID.schemaName=") + product.schemaName() + crlf
           + QStringLiteral("productID.SchemaVersion=") + product.schemaVersion() + crlf
           + QStringLiteral("productID.Value=") + product.value() + crlf + QStringLiteral("prescribedByDoctor=false")
           + crlf + QStringLiteral("title=") + title;
}

QString showSettings() { return QStringLiteral("showSettings="); }
QString showFindPharmacy() { return QStringLiteral("showFindPharmacy="); }

QString showSpc(const TproductIdentifier &product)
{
    // Fields here are separated by a bare CR. The TTT line is added only for the OEP_TTT schema.
    QString text = QStringLiteral("showSPC=schemaName=") + product.schemaName() + QLatin1Char('\r')
                   + QStringLiteral("schemaVersion=") + product.schemaVersion() + QLatin1Char('\r')
                   + QStringLiteral("schemaValue=") + product.value() + QLatin1Char('\r');
    if (product.schemaName() == QLatin1String("OEP_TTT"))
        text += QStringLiteral("TTT=") + product.value();
    return text;
}

QString showPharmacyInfo(const QString &pharmacyId, const QString &orders)
{
    return QStringLiteral("showPharmacyInfo=pharmacyID=") + pharmacyId + crlf + orders;
}

QString showReservationOrder(const QString &orders, const QString &dialogHandle)
{
    // A list from orderList already ends in CR LF, and the handle field follows after a bare CR.
    return QStringLiteral("SHOWRESERVATIONORDER=") + orders + QLatin1Char('\r')
           + QStringLiteral("bringToFrontFormHandle=") + dialogHandle;
}

QString showShippingOrder(const QString &orders, const QString &dialogHandle)
{
    return QStringLiteral("SHOWSHIPPINGORDER=") + orders + QLatin1Char('\r') + QStringLiteral("bringToFrontFormHandle=")
           + dialogHandle;
}

QString createPatientContract(const QString &dialogHandle)
{
    return QStringLiteral("createPatientContract=bringToFrontFormHandle=") + dialogHandle;
}

QString printDocument(const QString &orders)
{
    return QStringLiteral("DOCUMENT=TYPE=termekinfo\rmode=preview\r") + orders;
}

QString storeReservation(const QString &pharmacyId) { return QStringLiteral("StoreReservation=") + pharmacyId; }
QString storeOrder(const QString &pharmacyId) { return QStringLiteral("StoreOrder=") + pharmacyId; }

QString showAnotherProducts(const QString &productIdText, const QString &prescriberSource)
{
    // A source of "1" is sent as "3"; every other value is sent unchanged.
    const QString source = prescriberSource == QLatin1String("1") ? QStringLiteral("3") : prescriberSource;
    return QStringLiteral("showanotherprodsform=TTT=") + productIdText + crlf + QStringLiteral("PrescriberSource=")
           + source;
}

QString anotherProduct(const QString &code, const QString &prescriberSource)
{
    return QStringLiteral("ANOTHERPRUDUCT=Value=") + code + crlf + QStringLiteral("prescribersource=")
           + prescriberSource;
}

QString whereToBuy(const QString &productIdText)
{
    return QStringLiteral("WHERETOBUY=productComplexID=") + productIdText;
}

QString replacePrescribedTtt(const QString &fromCode, const QString &toCode)
{
    // The keyword has an empty value, and both codes follow on lines of their own.
    return QStringLiteral("replacePrescribedTTT=\r\nTTTFrom=") + fromCode + crlf + QStringLiteral("TTTTO=") + toCode;
}

QString disableOfferedProduct(const QString &productIdText)
{
    return QStringLiteral("disableOfferedProduct=complexId=") + productIdText;
}

QString closeClient() { return QStringLiteral("closeClient="); }

} // namespace tavrex::orbalink
