/*
 * Builds the SQL and layout text of the diagnosis window. This covers the as-you-type search over
 * DICT_BNO in a plain and a narrowed form, the script that makes the BNO_KERESO key table the
 * narrowed form reads, a drug's diagnoses, and the grid's column list and button lines. Statements
 * are assembled as text, and each typed or passed value is put through quotedStr().
 */
#include "diagnoses/bnosearch.h"

#include "core/jetsql.h"
#include "core/textutil.h"

namespace tavrex::bno {

QString searchStatement(const QString &typedText, bool narrowed)
{
    const QString text = typedText.trimmed();
    // The length is checked after trimming: "  ab " is two characters and gives "".
    if (text.size() < minSearchLength)
        return {};
    const QString upper = upperText(text);
    const QString pattern = QLatin1Char('%') + upper + QLatin1Char('%');
    // Two patterns are built. A typed "I10" gives "%I10%" for names and synonyms and "I10%" for
    // the code; a longer text contributes only its first four characters to the code pattern.
    const QString code = upper.left(4) + QLatin1Char('%');
    const QString p = quotedStr(pattern);
    const QString c = quotedStr(code);
    QStringList lines;
    lines << QStringLiteral("Select BNO_KOD, BNO_NEV, hasSzakmaiProt, hasFinProt, hasJogSzabaly, hasTherapy, "
                            "hasGpUpdate, hasLaborDiag, hasMsdArticle, GYAKORI from DICT_BNO b");
    // The narrowed form opens "(" before the name test, and the final code test closes it. This
    // keeps all the OR tests inside the AND with the key pre-selection.
    if (narrowed)
        lines << QStringLiteral(" WHERE b.BNO_KOD in (select BNO_KOD from BNO_KERESO where KERESO glob ")
                     + quotedStr(jetLikeAsGlob(pattern)) + QStringLiteral(" or KOD glob ")
                     + quotedStr(jetLikeAsGlob(code)) + QStringLiteral(")")
              << QStringLiteral(" AND (UPPER_BNO_NEV like ") + p;
    else
        lines << QStringLiteral(" WHERE UPPER_BNO_NEV like ") + p;
    for (int i = 1; i <= 10; ++i)
        lines << QStringLiteral(" OR SZIN%1 like ").arg(i) + p;
    // The closing ")" is added only in the narrowed form. Frequent diagnoses (GYAKORI descending)
    // sort first, then by code.
    lines << QStringLiteral(" OR BNO_KOD like ") + c + (narrowed ? QStringLiteral(")") : QString())
          << QStringLiteral(" ORDER BY GYAKORI desc, BNO_KOD");
    return lines.join(QLatin1Char('\n'));
}

QString searchKeysScript()
{
    // In SQLite a NULL anywhere in a || chain makes the result NULL, so the name and the ten
    // synonyms are each coalesced to '' before being joined with newlines.
    QStringList fields{QStringLiteral("coalesce(UPPER_BNO_NEV, '')")};
    for (int i = 1; i <= 10; ++i)
        fields << QStringLiteral("coalesce(SZIN%1, '')").arg(i);
    return QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS BNO_KERESO AS SELECT BNO_KOD, jet_fold(BNO_KOD) AS KOD, "
                          "jet_fold(")
           + fields.join(QStringLiteral(" || char(10) || ")) + QStringLiteral(") AS KERESO FROM DICT_BNO");
}

QString drugStatement(const QString &atc, const QString &ttt)
{
    // ATC codes match as prefixes (upper-cased value + "%"), and only BNO codes of at most five
    // characters are taken. The TTT rows join through the union by exact match.
    return QStringLiteral(" select  dict_bno.* from GY_ATC_BNO inner join DICT_BNO on dict_bno.bno_kod=gy_atc_bno.bno_kod "
                          "where  len(gy_atc_bno.BNO_KOD) <= 5 AND ATC_QMT like ")
           + quotedStr(upperText(atc) + QLatin1Char('%'))
           + QStringLiteral("\n  ORDER BY GYAKORI desc,gy_atc_bno.BNO_KOD  union Select dict_bno.* from GY_EUPONT_BNO "
                            "inner join DICT_BNO on dict_bno.bno_kod=gy_eupont_bno.bno_kod where TTT = ")
           + quotedStr(ttt);
}

QString prefetchStatement()
{
    return QStringLiteral("select * from dict_bno order by bno_kod");
}

QString gridFormat(bool msdMode)
{
    const QString group = QCoreApplication::translate("TfrmBno", "Dokumentumok");
    const auto doc = [&group](const char *field, const char *title) {
        // A document column line is field, width 4, translated title, F, 0, 0 and the
        // "Dokumentumok" group, tab-separated.
        return QString::fromLatin1(field) + QStringLiteral("\t4\t") + QCoreApplication::translate("TfrmBno", title)
               + QStringLiteral("\tF\t0\t0\t") + group;
    };
    QStringList lines;
    lines << QStringLiteral("BNO_KOD\t8\t") + QCoreApplication::translate("TfrmBno", "BNO kód") + QStringLiteral("\tF")
          << QStringLiteral("BNO_NEV\t58\t") + QCoreApplication::translate("TfrmBno", "Megnevezés")
                 + QStringLiteral("\tF")
          << doc("HASSZAKMAIPROT", "Szakmai") << doc("HASFINPROT", "Finanszírozási")
          << doc("HASJOGSZABALY", "Jogszabályok") << doc("HASTHERAPY", "Gyógyszerek")
          << doc("HASGPUPDATE", "Szakcikk") << doc("HASLABORDIAG", "Labor");
    if (msdMode)
        lines << doc("HASMSDARTICLE", "Betegtájékoztató")
              << QStringLiteral("GYAKORI\t5\t") + QCoreApplication::translate("TfrmBno", "verziószám")
                     + QStringLiteral("\tF");
    return lines.join(QLatin1Char('\n'));
}

QStringList buttonLines(bool msdMode)
{
    // Each line is caption|image|action name.
    QStringList lines{
        QCoreApplication::translate("TfrmBno", "Protokollok") + QStringLiteral("|MML.bmp|actShowMML"),
        QCoreApplication::translate("TfrmBno", "Jogszabályok") + QStringLiteral("|law.bmp|actBnoLaw"),
        QCoreApplication::translate("TfrmBno", "Diagnózis gyógyszerei") + QStringLiteral("|pills48.bmp|actDrugsBno"),
    };
    if (msdMode)
        lines << QCoreApplication::translate("TfrmBno", "Labor") + QStringLiteral("|labor.bmp|actBnoLabor");
    return lines;
}

QString copyText(const QString &code, const QString &name)
{
    return code + QLatin1Char(' ') + name;
}

} // namespace tavrex::bno
