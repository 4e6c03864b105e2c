/*
 * Builds the Jet SQL text for the courses list from a fixed template and supplies the list's fixed
 * texts. The template joins the course data through the link table and the specialist-exam codes
 * to the doctors' registry, keeping the rows whose doctor stamp code is in the given list.
 * baseStatement() can narrow the select list to one column and inserts the quoted stamp, and
 * dorezStatement() then appends one LIKE clause for each non-empty filter.
 */
#include "services/dorezquery.h"

#include "core/jetsql.h"
#include "core/textutil.h"

#include <QCoreApplication>

namespace tavrex {

QString dorezSqlTemplate()
{
    // The list is built once, on the first call.
    static const QStringList lines = {
        QStringLiteral("SELECT distinct DOREZ_DATA.*"),
        QStringLiteral("FROM ((DOREZ_DATA INNER JOIN "),
        QStringLiteral("DOREZ_KAPCS ON "),
        QStringLiteral("DOREZ_DATA.SzűrésMind = "),
        QStringLiteral("DOREZ_KAPCS.ID) "),
        QStringLiteral("INNER JOIN PUPHA_SZAKVKODOK "),
        QStringLiteral("ON DOREZ_KAPCS.SZVIZSGA = "),
        QStringLiteral("PUPHA_SZAKVKODOK.LEIRAS) "),
        QStringLiteral("INNER JOIN PUPHA_ORVOSOK ON "),
        QStringLiteral("PUPHA_SZAKVKODOK.ID = "),
        QStringLiteral("PUPHA_ORVOSOK.SZAKV_ID"),
        QStringLiteral("Where "),
        QStringLiteral("PUPHA_ORVOSOK.PECSETKOD in "),
        QStringLiteral("(#psz#)"),
    };
    return lines.join(QLatin1Char('\n'));
}

namespace {

// The template with its select list (when given) and then the stamp list filled in.
QString baseStatement(const QString &stamp, const QString &column = {})
{
    if (stamp.isEmpty())
        return {};
    QString sql = dorezSqlTemplate();
    // The full select list is swapped for the one column. For example, the column Egyetem gives
    // SELECT distinct DOREZ_DATA.Egyetem.
    if (!column.isEmpty())
        sql = replaceText(sql, QStringLiteral("DOREZ_DATA.*"), QStringLiteral("DOREZ_DATA.") + column);
    // The stamp enters as a single quoted literal, so the IN list holds exactly one value.
    return replaceText(sql, QStringLiteral("#psz#"), quotedStr(stamp));
}

} // namespace

QString dorezStatement(const QString &stamp, const DorezFilter &filter)
{
    QString sql = baseStatement(stamp);
    if (sql.isEmpty())
        return {};
    // Qualification and university match by prefix (the value followed by %), while the title
    // matches anywhere (% on both sides). A blank title is skipped, but a non-blank one enters the
    // pattern untrimmed.
    if (!filter.qualification.isEmpty())
        sql += QStringLiteral("\nand Szakképesítés like ") + quotedStr(filter.qualification + QLatin1Char('%'));
    if (!filter.university.isEmpty())
        sql += QStringLiteral("\nand Egyetem like ") + quotedStr(filter.university + QLatin1Char('%'));
    if (!filter.title.trimmed().isEmpty())
        sql += QStringLiteral("\nand Főcím like ") + quotedStr(QLatin1Char('%') + filter.title + QLatin1Char('%'));
    return sql;
}

QString dorezColumnStatement(const QString &stamp, const QString &column)
{
    // An empty column yields no statement rather than the full select list.
    return column.isEmpty() ? QString() : baseStatement(stamp, column);
}

QString dorezExamsText(const QStringList &names)
{
    if (names.isEmpty())
        return QCoreApplication::translate("TfrmDorez",
                                           " Ehhez a pecsétszámhoz az OEP nyilvántartásában nem szerepel szakvizsga.");
    // The joined text is trimmed at both ends. For example, the names [a, b] give "a; b".
    return names.join(QStringLiteral("; ")).trimmed();
}

QString dorezNoStampText()
{
    return QCoreApplication::translate("TfrmDorez", " A szakvizsgák a pecsétszám beírása után jelennek meg.");
}

QString dorezAllEntry()
{
    return QCoreApplication::translate("TfrmDorez", "- Mind -");
}

} // namespace tavrex
