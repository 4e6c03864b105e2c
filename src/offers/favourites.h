#pragma once
// Favourite products of the offers window, kept in the current user's
// registry under the key <regstartnode> + "FavoriteProduct": the value
// "Product" + code holds "SchemaName=...;/SchemaName;SchemaVersion=..." and
// so on up to the product name.
#include "offers/productidentifier.h"

#include <QString>
#include <QStringList>

namespace tavrex::favourites {

QString keyPath(const QString &regstartnode);
// The stored text of one favourite.
QString valueData(const TproductIdentifier &product, const QString &productName);
// A field (SchemaName, SchemaVersion, SchemaValue, ProdName) of a stored
// text: after the first "<field>=", up to the next "/<field>".
QString field(const QString &data, const QString &name);

bool add(const QString &regstartnode, const TproductIdentifier &product, const QString &productName);
bool remove(const QString &regstartnode, const QString &code);
// One line per stored favourite: product name + "=SchemaName=" + the stored
// text between "SchemaName=" and "ProdName=".
QStringList list(const QString &regstartnode);
// The product of a list line.
TproductIdentifier productOfLine(const QString &line);
QString nameOfLine(const QString &line);

} // namespace tavrex::favourites
