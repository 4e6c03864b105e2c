#pragma once
// Patient-traffic logs and TAJ registers for the tests, in the practice
// software's columns.
#include "core/cp1250.h"

#include <QFile>
#include <QString>
#include <QStringList>

namespace tavrex::logfiles {

inline QString pad(const QString &s, int width)
{
    return s.leftJustified(width, QLatin1Char(' '), true);
}

// Columns 9-16 the key, 17 the kind, 18-42 the number.
inline QString patient(const QString &key, const QString &identifier)
{
    return QStringLiteral("B_300   ") + pad(key, 8) + pad(identifier, 26) + QStringLiteral("  20260105");
}

// Columns 9-16 the key, 41-49 the TTT code.
inline QString prescription(const QString &key, const QString &code)
{
    return QStringLiteral("B_303   ") + pad(key, 8) + pad(QStringLiteral("001"), 24) + pad(code, 9) + QStringLiteral(" 1");
}

// Columns 9-17 TAJ, 18-22 file number, 23-30 birth date, 31-60 name.
inline QString registerLine(const QString &taj, const QString &fileNumber, const QString &born, const QString &name)
{
    return QStringLiteral("BK_1011 ") + pad(taj, 9) + pad(fileNumber, 5) + pad(born, 8) + pad(name, 30);
}

inline bool writeCp1250(const QString &path, const QStringList &lines)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(encodeCp1250(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))) >= 0;
}

} // namespace tavrex::logfiles
