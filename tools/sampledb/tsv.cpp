/*
 * Reads a whole UTF-8 file into rows of tab-separated fields, dropping blank and comment lines.
 */
#include "tsv.h"

#include "inserter.h"

#include <QFile>

namespace tavrex::sampledb {

QList<QStringList> readTsv(const QString &path, int minFields)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw GeneratorError{QStringLiteral("cannot read %1: %2").arg(path, file.errorString())};
    QList<QStringList> rows;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Removes the carriage return of CRLF line endings so it does not stick to the last field.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QStringList fields = line.split(QLatin1Char('\t'));
        // With minFields 3, the line "a\tb" becomes a, b, ''. Longer rows are kept whole.
        while (fields.size() < minFields)
            fields << QString();
        rows << fields;
    }
    return rows;
}

} // namespace tavrex::sampledb
