/*
 * Maps prescription titles to price categories, rounds price cells up and groups their digits, and
 * reads grouped cells back as numbers. It also rounds a total to a multiple of 5 for the sum row.
 */
#include "offers/offerprices.h"

#include "offers/offertable.h"

#include <cmath>

namespace tavrex::offerprice {

// "011" maps to euEmelt here but to KGYEU90 in orderCategory. "006" is not listed, but falls
// through to teljesAr.
QString sumCategory(const QString &title)
{
    const QString t = normalised(title);
    if (t == QLatin1String("ALT"))
        return QStringLiteral("altalanos");
    if (t == QLatin1String("001"))
        return QStringLiteral("kozgyogy");
    if (t == QLatin1String("002") || t == QLatin1String("012") || t == QLatin1String("991"))
        return QStringLiteral("euKiemelt");
    if (t == QLatin1String("003") || t == QLatin1String("011"))
        return QStringLiteral("euEmelt");
    if (t == QLatin1String("004"))
        return QStringLiteral("hm");
    if (t == QLatin1String("005"))
        return QStringLiteral("uzemiBaleset");
    return QStringLiteral("teljesAr");
}

// The comparison is exact, with no trimming or case folding.
QString orderCategory(const QString &title)
{
    static const QList<std::pair<QString, QString>> categories = {
        {"ALT", "altalanos"}, {"001", "kozgyogy"}, {"002", "euKiemelt"}, {"003", "euEmelt"},
        {"004", "hm"}, {"005", "uzemiBaleset"}, {"006", "teljesAr"}, {"011", "KGYEU90"},
        {"012", "KGYEU100"}, {"991", "KK"},
    };
    for (const auto &[code, category] : categories)
        if (title == code)
            return category;
    return QStringLiteral("altalanos");
}

// Example: "1234567" gives "1 234 567". A sign also counts as a digit, so "-123" gives "- 123".
QString groupDigits(const QString &digits)
{
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += QLatin1Char(' ');
        grouped += digits.at(i);
    }
    return grouped;
}

// Example: "1 234" reads as 1234, but "1 234 Ft" gives 0.
double cellNumber(const QString &text)
{
    QString bare = text;
    bare.remove(QLatin1Char(' '));
    bool ok = false;
    const double value = bare.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// Example: "1234.2" gives "1 235". The 1e15 limit keeps the qint64 conversion in range.
QString priceCellText(const QString &price)
{
    bool ok = false;
    const double value = price.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > 1e15)
        return QStringLiteral("-");
    return groupDigits(QString::number(qint64(std::ceil(value))));
}

QString shownPrice(const QString &cellText)
{
    QString bare = cellText;
    bare.remove(QLatin1Char(' '));
    return groupDigits(bare) + QStringLiteral(" Ft");
}

qint64 roundTotal(double total)
{
    if (!std::isfinite(total) || std::fabs(total) > 1e15)
        return 0;
    const qint64 whole = qint64(std::ceil(total));
    // The +10 keeps the digit within 0 to 9 for negatives: -3 has digit 7 and becomes -5. Other
    // examples: 1238.4 rises to 1239 and becomes 1240, and 1236 becomes 1235.
    const qint64 digit = ((whole % 10) + 10) % 10;
    const qint64 ten = whole - digit;
    if (digit >= 1 && digit <= 3)
        return ten;
    if (digit == 4 || digit == 6 || digit == 7)
        return ten + 5;
    if (digit >= 8)
        return ten + 10;
    return whole;
}

QString totalText(double total)
{
    return groupDigits(QString::number(roundTotal(total))) + QStringLiteral(" Ft");
}

} // namespace tavrex::offerprice
