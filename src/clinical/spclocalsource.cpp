/*
 * Loads one product's SPC chapters from the separate local SPC database and joins them into one
 * document, or returns a short message page when anything is missing. loadLocalSpc first opens
 * that file, then looks up the product's SPC id in the reference database by its TTT code. It then
 * reads an optional style row and the chapter rows for that id. tttForSpcId does the reverse
 * lookup for links. Failures go to the diary under loadSPC_byLocal.
 */
#include "clinical/spclocalsource.h"

#include "core/appdirs.h"
#include "core/database.h"
#include "core/datamodule.h"
#include "core/diary.h"
#include "core/jetsql.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace tavrex {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TfrmShowSPC", text);
}

const QLatin1StringView Place("loadSPC_byLocal");

QString inProcessMessage()
{
    return tr("A kiválasztott készítmény alkalmazási előírata jelenleg feldolgozás alatt áll!");
}

LocalSpc message(const QString &text)
{
    return {QString(), localSpcMessagePage(text)};
}

} // namespace

QString localSpcDatabasePath()
{
    return programDir() + QStringLiteral("data/Alkel_htm_AlkID.mdb");
}

QString localSpcMessagePage(const QString &message)
{
    return QStringLiteral("<html><head></head><body bgcolor=\"#ffffff\"><p align=center> ") + message
           + QStringLiteral("</p></body></html>");
}

LocalSpc loadLocalSpc(Database *drugDb, const QString &ttt, const QString &spcPath)
{
    Database spc;
    QString error;
    // A missing file skips the open, so error stays empty and nothing reaches the diary; only a
    // failed open is logged.
    if (!QFileInfo(spcPath).isFile() || !openDatabaseFile(spc, spcPath, Database::ReadOnly, &error)) {
        if (!error.isEmpty())
            writeDiary(Place + QStringLiteral(" > ") + error);
        return message(tr("Nincs telepítve az alkalmazási előirat adatbázis"));
    }

    Query ids(drugDb);
    // Without a reference database, or when the lookup fails, the reply is the "in process"
    // message rather than an error page.
    if (!drugDb || !ids.open(QStringLiteral("select ALK_ID from GY_GYOGYSZER where TTT_OEP= ") + quotedStr(ttt))) {
        writeDiary(Place + QStringLiteral(" > ") + (drugDb ? ids.lastError() : QStringLiteral("no database")));
        return message(inProcessMessage());
    }
    // No row and a blank ALK_ID both count as no SPC for the product.
    const QString id = ids.eof() ? QString() : ids.asString(QStringLiteral("ALK_ID")).trimmed();
    if (id.isEmpty())
        return message(tr("A kiválasztott készítménynek nincs alkalmazási előírata a helyi adatbázisban."));

    Query q(&spc);
    QString style;
    // The style row is optional: a failed or empty query leaves style empty and loading goes on.
    if (q.open(QStringLiteral("SELECT AlkEl_htm_AlkID.AlkHtml FROM AlkEl_htm_AlkID WHERE (((AlkEl_htm_AlkID.AlkEl_FI)= ")
               + quotedStr(id) + QStringLiteral(") And ((ucase(AlkEl_htm_AlkID.AlkBekKod)) = 'STYLE'))"))
        && !q.eof())
        style = q.asString(QStringLiteral("AlkHtml"));

    // Code '99' and the style row are left out. The LEFT JOIN keeps a chapter without an AlkBek
    // row, with an empty name, and AlkBekSort sets the order.
    const QString chapters =
        QStringLiteral("SELECT AlkEl_htm_AlkID.AlkHtml, AlkEl_htm_AlkID.AlkBekKod, AlkBek.AlkBekNev FROM AlkEl_htm_AlkID "
                       "LEFT JOIN AlkBek ON AlkEl_htm_AlkID.AlkBekKod = AlkBek.AlkBekKod WHERE (((AlkEl_htm_AlkID.ALKEL_FI) = ")
        + quotedStr(id)
        + QStringLiteral(") And (not(AlkEl_htm_AlkID.AlkBekKod = '99') And not(ucase(AlkEl_htm_AlkID.AlkBekKod) = 'STYLE') ))"
                         " Order by AlkBek.AlkBekSort");
    if (!q.open(chapters)) {
        writeDiary(Place + QStringLiteral(" > ") + q.lastError());
        return message(tr("A alkalmazási előírat lekérdezése közben hiba történt!"));
    }
    if (q.eof())
        return message(inProcessMessage());

    QString doc = QStringLiteral("<html><SPC ");
    for (; !q.eof(); q.next()) {
        doc += QStringLiteral("<section sectionID=\"") + q.asString(QStringLiteral("AlkBekKod")) + QStringLiteral("\"")
               + QStringLiteral("<htmlContent>") + QStringLiteral("<sectionHeader=\"")
               + q.asString(QStringLiteral("AlkBekNev")) + QStringLiteral("\"</sectionHeader")
               + QStringLiteral("</B></FONT><BR><BR>") + q.asString(QStringLiteral("AlkHtml"))
               + QStringLiteral("\r\n<BR>  <BR></section></htmlContent>");
    }
    doc += QStringLiteral("</SPC></html>");
    // The style block precedes the document, and an empty messagePage tells the caller that a
    // document was found.
    return {style + doc, QString()};
}

QString tttForSpcId(Database *drugDb, const QString &argument)
{
    const qsizetype eq = argument.indexOf(QLatin1Char('='));
    // "ALK_ID=123" and "123" both look up "123"; everything after the first '=' is the value.
    const QString value = (eq < 0 ? argument : argument.mid(eq + 1)).trimmed();
    if (!drugDb || value.isEmpty())
        return {};
    Query q(drugDb);
    if (!q.open(QStringLiteral("select TTT_OEP from GY_GYOGYSZER where ALK_ID = ") + quotedStr(value)) || q.eof())
        return {};
    return q.asString(QStringLiteral("TTT_OEP")).trimmed();
}

} // namespace tavrex
