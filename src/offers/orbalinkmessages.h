#pragma once
// The text messages exchanged with the offers client: reading the client's
// data blocks and composing every message this program sends.
#include "offers/productidentifier.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tavrex::orbalink {

// Lines of a message split at "\r\n", "\r" or "\n"; a final line break does
// not make an empty last line.
QStringList splitLines(const QString &text);
// The text before the first "=", trimmed and upper-cased (the whole text when
// there is no "=").
QString keyword(const QString &text);
// The text after the first "=" (empty when there is none).
QString valueAfterKeyword(const QString &text);
// The value of the first line "key=value" whose key (trimmed, any case)
// matches; empty when there is none.
QString fieldValue(const QStringList &lines, const QString &key);

// One data block: "APIMESSAGETYPE=" + type + "=" + line count, then the lines.
struct ApiBlock {
    QString type; // trimmed, upper-cased
    QStringList lines;
};

struct ApiMessage {
    QList<ApiBlock> blocks;
    // ";TYPE1;TYPE2;" in arrival order, empty when no block was read.
    QString types;
    // Set when the parse stopped at a line that is not a block header.
    bool stoppedEarly = false;
};

// The blocks of a message. Parsing stops at the first line where a header is
// expected and something else stands; the blocks read so far count.
ApiMessage parseApiMessage(const QString &text);

// Block types the connector acts on.
inline constexpr QLatin1StringView blockPrescribedProducts{"PRESCRIBEDPRODUCTS"};
inline constexpr QLatin1StringView blockRequestedProducts{"REQUESTEDPRODUCTS"};
inline constexpr QLatin1StringView blockReceivedOffers{"RECEIVEDOFFERS"};
inline constexpr QLatin1StringView blockSubstituteProducts{"SUBSTITUTEPRODUCTS"};
inline constexpr QLatin1StringView blockSettings{"GETSETTINGS"};
inline constexpr QLatin1StringView blockPleaseWaitFile{"PLEASEWAITFILE"};

// One ordered item of a pharmacy's order list.
struct OrderedItem {
    QString productId; // identifier text
    qint64 quantity = 0;
    QString productName;
    QString packSize;
    QString title;
    qint64 price = 0;
};
// "pharmacyID=" + id, then one "orderedItem=" line per item with the running
// total; every line ends with "\r\n".
QString orderList(const QString &pharmacyId, const QList<OrderedItem> &items);

// The texts sent to the client.
QString getSettings();
QString getPleaseWaitFile();
QString setLoginDefaults(const QString &clientSoftwareId, const QString &doctorFullName,
                         const QString &doctorStampNumber, const QString &userName, const QString &password,
                         const QString &zip, const QString &county, const QString &township,
                         const QString &district, const QString &streetAndOther);
QString newPatient();
QString callForOffers(const QString &tttCode, int amount, const QString &title);
QString callForOffersByProduct(const TproductIdentifier &product, const QString &title);
QString showSettings();
QString showFindPharmacy();
QString showSpc(const TproductIdentifier &product);
QString showPharmacyInfo(const QString &pharmacyId, const QString &orderList);
QString showReservationOrder(const QString &orderList, const QString &dialogHandle);
QString showShippingOrder(const QString &orderList, const QString &dialogHandle);
QString createPatientContract(const QString &dialogHandle);
QString printDocument(const QString &orderList);
QString storeReservation(const QString &pharmacyId);
QString storeOrder(const QString &pharmacyId);
// A source "1" is sent as "3".
QString showAnotherProducts(const QString &productIdText, const QString &prescriberSource);
QString anotherProduct(const QString &code, const QString &prescriberSource);
QString whereToBuy(const QString &productIdText);
QString replacePrescribedTtt(const QString &fromCode, const QString &toCode);
QString disableOfferedProduct(const QString &productIdText);
QString closeClient();

} // namespace tavrex::orbalink
