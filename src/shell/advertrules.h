#pragma once
// Which adverts a record selects and the order they rotate in.
#include <QList>
#include <QString>
#include <QStringList>

namespace tavrex {

class Database;

// Advert kinds, as the windows pass them.
enum AdvertKind { AdvertAtc = 0, AdvertBno = 1, AdvertIdent = 2 };

// "Select * from dict_reklam where tipus='ATC' " and its BNO/IDENT siblings;
// empty for an unknown kind.
QString advertSelectSql(int kind);
// "Select distinct url from dict_reklam".
QString allAdvertsSql();

// How many lines of a "#"-separated value list select the key: a line that
// is not blank after trimming and, untrimmed, is a prefix of the key.
int matchingAdvertLines(const QString &valueList, const QString &key);

struct AdvertRecord {
    QString valueList;
    QString url;
};
// The adverts for a key: each record's url once per matching line, in the
// order of the records. The key is trimmed first.
QStringList selectAdvertUrls(const QList<AdvertRecord> &records, const QString &key);

// Reads the advert records of a kind; false when the statement fails.
// With no db the shared connection is used.
bool readAdvertRecords(int kind, QList<AdvertRecord> &records, Database *db = nullptr);
// The distinct advert file names; false when the statement fails.
bool readAllAdvertUrls(QStringList &urls, Database *db = nullptr);

// A banner's rotation: the list and the index of the advert shown.
struct AdvertRotation {
    QStringList list;
    int index = 0;

    // The rotation step: the next index (0 after the last) and its advert.
    // Empty when the list is empty (the index stays).
    QString step();
};

// programDir() + "html/banner/" + url.
QString advertPagePath(const QString &url);

} // namespace tavrex
