/*
 * Keeps the user's favourite products as values in a "FavoriteProduct" key under a caller-given
 * registry node in the current-user root. Each value is named "Product" plus the product code and
 * holds tagged fields of the form "Tag=value/Tag". list() turns the stored values into
 * "name=SchemaName=…" lines, which nameOfLine() and productOfLine() split apart again.
 */
#include "offers/favourites.h"

#include "core/registrystore.h"

namespace tavrex::favourites {

QString keyPath(const QString &regstartnode)
{
    // The two strings are joined with no separator added between them.
    return regstartnode + QStringLiteral("FavoriteProduct");
}

QString valueData(const TproductIdentifier &product, const QString &productName)
{
    // For example, schema "X", version "1", value "123" and name "Foo" give
    // "SchemaName=X/SchemaName;SchemaVersion=1/SchemaVersion;SchemaValue=123/SchemaValue;ProdName=Foo/ProdName".
    return QStringLiteral("SchemaName=") + product.schemaName() + QStringLiteral("/SchemaName;SchemaVersion=")
           + product.schemaVersion() + QStringLiteral("/SchemaVersion;SchemaValue=") + product.value()
           + QStringLiteral("/SchemaValue;ProdName=") + productName + QStringLiteral("/ProdName");
}

QString field(const QString &data, const QString &name)
{
    const QString start = name + QLatin1Char('=');
    // This takes the first "name=" and the next "/name" after it. A missing end tag yields the
    // rest of the string, and a missing start yields an empty string. With the example above,
    // "SchemaVersion" yields "1".
    const int from = data.indexOf(start);
    if (from < 0)
        return QString();
    const int begin = from + int(start.size());
    const int end = data.indexOf(QLatin1Char('/') + name, begin);
    return end < 0 ? data.mid(begin) : data.mid(begin, end - begin);
}

bool add(const QString &regstartnode, const TproductIdentifier &product, const QString &productName)
{
    return registry::writeValue(RegistryRoot::CurrentUser, keyPath(regstartnode),
                                QStringLiteral("Product") + product.value(), valueData(product, productName));
}

bool remove(const QString &regstartnode, const QString &code)
{
    // code must be the same product value that add() used in the value name.
    return registry::deleteValue(RegistryRoot::CurrentUser, keyPath(regstartnode), QStringLiteral("Product") + code);
}

QStringList list(const QString &regstartnode)
{
    QStringList lines;
    const auto stored = registry::values(RegistryRoot::CurrentUser, keyPath(regstartnode));
    // A key that cannot be read, or does not exist, gives an empty list.
    if (!stored)
        return lines;
    for (const auto &[name, data] : *stored) {
        if (!name.startsWith(QLatin1String("Product")))
            continue;
        const int from = data.indexOf(QLatin1String("SchemaName="));
        const int to = data.indexOf(QLatin1String("ProdName="));
        // 11 is the length of "SchemaName=". For the example, middle is
        // "X/SchemaName;SchemaVersion=1/SchemaVersion;SchemaValue=123/SchemaValue;", and the line
        // becomes "Foo=SchemaName=" followed by it.
        const QString middle = from >= 0 && to > from ? data.mid(from + 11, to - from - 11) : QString();
        lines.append(field(data, QStringLiteral("ProdName")) + QStringLiteral("=SchemaName=") + middle);
    }
    return lines;
}

QString nameOfLine(const QString &line)
{
    // The name is everything before the first "=SchemaName=".
    return line.section(QStringLiteral("=SchemaName="), 0, 0);
}

TproductIdentifier productOfLine(const QString &line)
{
    const int at = line.indexOf(QLatin1String("=SchemaName="));
    // Skipping only the '=' leaves data starting with "SchemaName=", so field() can find all three
    // schema tags in it.
    const QString data = at >= 0 ? line.mid(at + 1) : QString();
    TproductIdentifier id;
    id.fromParts(field(data, QStringLiteral("SchemaName")), field(data, QStringLiteral("SchemaValue")),
                 field(data, QStringLiteral("SchemaVersion")), true);
    return id;
}

} // namespace tavrex::favourites
