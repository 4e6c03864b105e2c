/*
 * Turns advert table rows into rotation lists. The SQL builders pick rows by kind,
 * readAdvertRecords and readAllAdvertUrls load them through the given or the shared connection,
 * and selectAdvertUrls repeats each record's url once per value-list line that prefixes the key.
 * AdvertRotation::step walks the list in a cycle, and advertPagePath maps a url to a file under
 * the program's banner folder.
 */
#include "shell/advertrules.h"

#include "core/appdirs.h"
#include "core/database.h"
#include "core/datamodule.h"

namespace tavrex {

QString advertSelectSql(int kind)
{
    switch (kind) {
    case AdvertAtc: return QStringLiteral("Select * from dict_reklam where tipus='ATC' ");
    case AdvertBno: return QStringLiteral("Select * from dict_reklam where tipus='BNO' ");
    case AdvertIdent: return QStringLiteral("Select * from dict_reklam where tipus='IDENT' ");
    default: return {};
    }
}

QString allAdvertsSql()
{
    return QStringLiteral("Select distinct url from dict_reklam");
}

int matchingAdvertLines(const QString &valueList, const QString &key)
{
    int count = 0;
    // Example: "J01#J01C#" with key "J01CA04" gives 2, and the empty last part is skipped; " J01"
    // with a leading space matches nothing, because the line is compared untrimmed.
    const QStringList lines = valueList.split(QLatin1Char('#'));
    for (const QString &line : lines)
        if (!line.trimmed().isEmpty() && key.startsWith(line))
            ++count;
    return count;
}

QStringList selectAdvertUrls(const QList<AdvertRecord> &records, const QString &key)
{
    QStringList out;
    const QString k = key.trimmed();
    if (k.isEmpty())
        return out;
    for (const AdvertRecord &r : records)
        for (int i = matchingAdvertLines(r.valueList, k); i > 0; --i)
            out << r.url;
    return out;
}

bool readAdvertRecords(int kind, QList<AdvertRecord> &records, Database *db)
{
    records.clear();
    const QString sql = advertSelectSql(kind);
    // records is already cleared, so an unknown kind, a missing connection or a failed statement
    // leaves it empty.
    Database *conn = db ? db : sharedConnection();
    if (sql.isEmpty() || !conn)
        return false;
    Query q(conn);
    if (!q.open(sql))
        return false;
    for (q.first(); !q.eof(); q.next())
        records.append({q.asString(QStringLiteral("value_list")), q.asString(QStringLiteral("url"))});
    q.close();
    return true;
}

bool readAllAdvertUrls(QStringList &urls, Database *db)
{
    urls.clear();
    Database *conn = db ? db : sharedConnection();
    if (!conn)
        return false;
    Query q(conn);
    if (!q.open(allAdvertsSql()))
        return false;
    for (q.first(); !q.eof(); q.next())
        urls << q.asString(QStringLiteral("url"));
    q.close();
    return true;
}

QString AdvertRotation::step()
{
    if (list.isEmpty())
        return {};
    ++index;
    // A negative index set through rotation() also restarts at 0; index 2 on three entries goes to
    // 3 and wraps to 0.
    if (index >= list.size() || index < 0)
        index = 0;
    return list.at(index);
}

QString advertPagePath(const QString &url)
{
    return programDir() + QStringLiteral("html/banner/") + url;
}

} // namespace tavrex
