/*
 * Builds the HTML picture-check page and the SQL texts of the data editors' work lists.
 * pictureCheckRows copies a drug query into PictureCheckRow values, and pictureCheckPage turns
 * those values into one table per pack, using the form helpers in the anonymous namespace.
 * writePictureCheckPage then saves the page. Every form on the page shares one running number n,
 * so forms are numbered in the order they are written. The remaining functions return fixed
 * statements or compare code lists, and none of them keep state.
 */
#include "drugs/picturecheck.h"

#include "core/database.h"
#include "core/morphologywords.h"
#include "core/pagetemplate.h"
#include "core/settings.h"
#include "core/settingkeys.h"
#include "core/textutil.h"

#include <QCoreApplication>
#include <QSet>

namespace tavrex {

namespace {

// Every text on the page is translated under the one "TfrmGy" context.
QString tr(const char *text)
{
    return QCoreApplication::translate("TfrmGy", text);
}

// Escapes &, <, > and double quotes, so stored names and picture addresses stay text inside the
// markup and inside attribute values.
QString esc(const QString &s)
{
    return s.toHtmlEscaped();
}

// Forms post to "localForm/" + kind + "_" + n + "_.htm" beside the page.
QString formOpen(const QString &kind, int n, const QString &qmtId)
{
    // Every form carries the pack's qmtid as a hidden field. For kind "erasePic" and n 4, the
    // action is "localForm/erasePic_4_.htm".
    return QStringLiteral("<form method=\"get\" action=\"localForm/") + kind + u'_' + QString::number(n)
           + QStringLiteral("_.htm\"><input type=\"hidden\" name=\"qmtid\" value=\"") + esc(qmtId) + QStringLiteral("\">");
}

// Only the value is escaped; every name passed here is a fixed literal.
QString hidden(const QString &name, const QString &value)
{
    return QStringLiteral("<input type=\"hidden\" name=\"") + name + QStringLiteral("\" value=\"") + esc(value) + QStringLiteral("\">");
}

// The option submits value but shows text, which lets the colour list show an item while sending
// its stored word; selected marks the stored choice.
QString option(const QString &value, const QString &text, bool selected)
{
    return QStringLiteral("<option value=\"") + esc(value) + u'"' + (selected ? QStringLiteral(" selected") : QString()) + u'>'
           + esc(text) + QStringLiteral("</option>");
}

// The first form of a pack: the shape and colour selects are posted together, with formKind
// "setDrugForm".
QString shapeForm(const PictureCheckRow &r, int n)
{
    QString f = formOpen(QStringLiteral("drugForma"), n, r.qmtId) + hidden(QStringLiteral("formKind"), QStringLiteral("setDrugForm"));
    f += QStringLiteral("<b>") + tr(" Forma: ") + QStringLiteral("</b><select name=\"forma\">");
    // The stored value is trimmed before the comparison, so trailing blanks in the database do not
    // stop its option from being selected.
    const QString forma = r.forma.trimmed();
    for (const QString &item : shapeItems()) {
        const QString word = shapeWord(item);
        // For shapes, the same word is both submitted and shown.
        f += option(word, word, word == forma);
    }
    // "egyeb" is added after the listed items. A stored value that matches no option leaves no
    // option marked selected.
    f += option(QStringLiteral("egyeb"), tr("egyéb"), forma == QLatin1String("egyeb"));
    f += QStringLiteral("</select><b>") + tr(" Szin: ") + QStringLiteral("</b><select name=\"szin\">");
    const QString szin = r.szin.trimmed();
    for (const QString &item : colourItems()) {
        // The stored word: what the colour search looks for.
        const QString word = colourWord(item);
        f += option(word, item, word == szin);
    }
    f += option(QStringLiteral("egyeb"), tr("egyéb"), szin == QLatin1String("egyeb"));
    // One "Ok" button submits shape and colour at once.
    return f + QStringLiteral("</select><input type=\"submit\" value=\"") + tr("Ok") + QStringLiteral("\"></form>");
}

// The picture-kind form for one picture: the hidden actualPic holds the column the picture is in
// now, and the select offers the three picture columns with that column preselected.
QString kindForm(const QString &column, const QString &qmtId, int n)
{
    QString f = formOpen(QStringLiteral("picKind"), n, qmtId) + hidden(QStringLiteral("formKind"), QStringLiteral("picKind"))
                + hidden(QStringLiteral("actualPic"), column) + QStringLiteral("<select name=\"forma\">");
    // columns and texts are read by the same index, so the two lists must stay in the same order.
    const QStringList columns = {QStringLiteral("pic_tabletta"), QStringLiteral("pic_bliszter"), QStringLiteral("pic_doboz")};
    const QStringList texts = {tr("tabletta"), tr("bliszter"), tr("doboz")};
    for (int i = 0; i < columns.size(); ++i)
        f += option(columns[i], texts[i], columns[i] == column);
    return f + QStringLiteral("</select><input type=\"submit\" value=\"") + tr("Ok") + QStringLiteral("\"></form>");
}

// Besides the qmtid, the erase form posts only the column to clear, as picType.
QString eraseForm(const QString &column, const QString &qmtId, int n)
{
    return QStringLiteral("<p align=\"center\">") + formOpen(QStringLiteral("erasePic"), n, qmtId)
           + hidden(QStringLiteral("formKind"), QStringLiteral("erasePic")) + hidden(QStringLiteral("picType"), column)
           + QStringLiteral("<input type=\"submit\" value=\"") + tr("Kép törlése") + QStringLiteral("\"></form></p>");
}

} // namespace

// Each flag is read from its own user setting, with its own default from settingkeys.
EditorModes EditorModes::fromUserSettings()
{
    EditorModes m;
    m.pictureValidation = readUserBool(QString(settingkeys::pictureValidation), settingkeys::pictureValidationDefault);
    m.editTerhesseg = readUserBool(QString(settingkeys::editTerhesseg), settingkeys::editTerhessegDefault);
    m.editMorph = readUserBool(QString(settingkeys::editMorph), settingkeys::editMorphDefault);
    return m;
}

// Captions are appended flag by flag. With only editMorph set the list is just "Alkel
// feldolgozás"; with all three flags set it holds seven captions.
QStringList editorButtonCaptions(const EditorModes &modes)
{
    QStringList out;
    if (modes.pictureValidation)
        out << tr("Ellenőrzés") << tr("forma") << tr("Szín") << tr("Kép") << tr("Vetélés");
    if (modes.editTerhesseg)
        out << tr("Terhesség");
    if (modes.editMorph)
        out << tr("Alkel feldolgozás");
    return out;
}

QString smallPictureAddress(const QString &address)
{
    // Example: "x?base=800&id=7" becomes "x?base=300&id=7". An address without that text comes
    // back unchanged.
    return replaceText(address, QStringLiteral("?base=800&"), QStringLiteral("?base=300&"));
}

QVector<PictureCheckRow> pictureCheckRows(Query &list)
{
    QVector<PictureCheckRow> rows;
    // The record number is saved before the walk and restored after it, so the query's current
    // record is the same afterwards; controls stay disabled during the walk.
    const int kept = list.recNo();
    list.disableControls();
    // Only qmtId and the picture addresses are trimmed here; forma and szin are trimmed later,
    // where shapeForm compares them.
    for (list.first(); !list.eof(); list.next())
        rows.push_back({list.asString(QStringLiteral("QMT_ID")).trimmed(), list.asString(QStringLiteral("GY_NEV")),
                        list.asString(QStringLiteral("GY_KISZ")), list.asString(QStringLiteral("FORMA")),
                        list.asString(QStringLiteral("SZIN")),
                        smallPictureAddress(list.asString(QStringLiteral("PIC_TABLETTA")).trimmed()),
                        smallPictureAddress(list.asString(QStringLiteral("PIC_BLISZTER")).trimmed()),
                        smallPictureAddress(list.asString(QStringLiteral("PIC_DOBOZ")).trimmed())});
    list.setRecNo(kept);
    list.enableControls();
    return rows;
}

QString pictureCheckTitle(const QString &shapeText, const QString &colourText)
{
    // Example: "<Mindegy>" and "piros" give "Mindegy  piros".
    QString t = shapeText + QStringLiteral("  ") + colourText;
    t.remove(QLatin1Char('<'));
    t.remove(QLatin1Char('>'));
    return t;
}

QString pictureCheckPage(const QString &title, const QVector<PictureCheckRow> &rows)
{
    // Same column order as in kindForm, so pics[i] and columns[i] name the same picture.
    static const QStringList columns = {QStringLiteral("pic_tabletta"), QStringLiteral("pic_bliszter"),
                                        QStringLiteral("pic_doboz")};
    const QString table = QStringLiteral("<table border=1 cellspacing=0 cellpadding=0 width = 1000>");
    QString h = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><h1>") + esc(title)
                + QStringLiteral("</h1><br<br>");
    // n runs over the whole page, not per pack, so no two forms share an action name.
    int n = 0;
    for (const PictureCheckRow &r : rows) {
        const QStringList pics = {r.picTablet, r.picBlister, r.picBox};
        // A pack with no picture at all gets no table and uses up no form numbers.
        if (pics.join(QString()).isEmpty())
            continue;
        h += table + QStringLiteral("<tr><td><H3>") + esc(r.name) + QStringLiteral(" (") + esc(r.pack)
             + QStringLiteral(")</H3></td></tr><tr>") + table;
        // Numbering example: a pack with only tablet and box pictures gets shape form 0, kind
        // forms 1 and 2, and erase forms 3, 4 and 5; the next pack starts at 6.
        h += QStringLiteral("<tr><td colSpan=3>") + shapeForm(r, n++) + QStringLiteral("</td></tr>");
        h += QStringLiteral("<tr><td width=330><B>") + tr("Tabletta") + QStringLiteral("</b></td><td width=330><B>")
             + tr("Bliszter") + QStringLiteral("</b></td><td width=330><B>") + tr("Doboz") + QStringLiteral("</b></td></tr>");
        h += QStringLiteral("<tr>");
        // An empty picture slot gets a line break instead of a kind form and takes no number.
        for (int i = 0; i < 3; ++i)
            h += QStringLiteral("<td width=330>") + (pics[i].isEmpty() ? QStringLiteral("<br>") : kindForm(columns[i], r.qmtId, n++))
                 + QStringLiteral("</td>");
        h += QStringLiteral("</tr><tr>");
        for (int i = 0; i < 3; ++i)
            h += QStringLiteral("<td align=\"center\">")
                 + (pics[i].isEmpty() ? QStringLiteral("&nbsp;") : QStringLiteral("<img src=\"") + esc(pics[i]) + QStringLiteral("\">"))
                 + QStringLiteral("</td>");
        h += QStringLiteral("</tr><tr>");
        // Erase forms are written for all three columns, whether or not the column holds a
        // picture, and each takes a number.
        for (int i = 0; i < 3; ++i)
            h += QStringLiteral("<td>") + eraseForm(columns[i], r.qmtId, n++) + QStringLiteral("</td>");
        h += QStringLiteral("</tr></table></tr></table><br><br>");
    }
    return h + QStringLiteral("</body></html>");
}

QString writePictureCheckPage(const QString &html)
{
    return writePage(QStringLiteral("picValid.htm"), html);
}

// Rows are paired on QMT_ID. A pair is listed when the shapes differ, except when the
// GY_GYOGYSZER_YQV side is "kapszulaHengerOvális" or the GY_GYOGYSZER side is "kapszula". Since <>
// against NULL is not true in SQL, a pair with a NULL FORMA on either side is not listed.
QString shapeDifferenceStatement()
{
    return QStringLiteral("SELECT  distinct   GY_GYOGYSZER.*\n"
                          "FROM GY_GYOGYSZER_YQV INNER JOIN GY_GYOGYSZER ON GY_GYOGYSZER_YQV.QMT_ID = GY_GYOGYSZER.QMT_ID\n"
                          "WHERE (([GY_GYOGYSZER_YQV].[FORMA]<>[GY_GYOGYSZER].[FORMA]) AND "
                          "([GY_GYOGYSZER_YQV].[FORMA]<>\"kapszulaHengerOvális\") AND ([GY_GYOGYSZER].[FORMA]<>\"kapszula\"));");
}

// Same pairing; a pair is listed when SZIN differs, and pairs with a NULL colour likewise drop
// out.
QString colourDifferenceStatement()
{
    return QStringLiteral("SELECT  distinct   GY_GYOGYSZER.*\n"
                          "FROM GY_GYOGYSZER_YQV INNER JOIN GY_GYOGYSZER ON GY_GYOGYSZER_YQV.QMT_ID = GY_GYOGYSZER.QMT_ID\n"
                          "WHERE (([GY_GYOGYSZER_YQV].[SZIN]<>[GY_GYOGYSZER].[SZIN])) ;");
}

// A pack is listed when any one of its three picture addresses differs between the two tables.
QString pictureDifferenceStatement()
{
    return QStringLiteral("SELECT  distinct   GY_GYOGYSZER.*\n"
                          "FROM GY_GYOGYSZER_YQV INNER JOIN GY_GYOGYSZER ON GY_GYOGYSZER_YQV.QMT_ID = GY_GYOGYSZER.QMT_ID\n"
                          "WHERE (([GY_GYOGYSZER_YQV].[PIC_TABLETTA]<>[GY_GYOGYSZER].[PIC_TABLETTA]))\n"
                          " OR (([GY_GYOGYSZER_YQV].[PIC_BLISZTER]<>[GY_GYOGYSZER].[PIC_BLISZTER]))\n"
                          " OR (([GY_GYOGYSZER_YQV].[PIC_DOBOZ]<>[GY_GYOGYSZER].[PIC_DOBOZ])) ;");
}

QString pregnancyWorkListStatement()
{
    // Only rows with a NULL terh_max are read, so TERH_MAX in the result is always NULL. There is
    // one row per HATONEV, carrying the smallest TTT_OEP and szopt_max of its rows.
    return QStringLiteral("select min(TTT_OEP) AS TTT_OEP, HATONEV, min(terh_max) as TERH_MAX, min(szopt_max) as SZOPT_MAX "
                          "from gy_gyogyszer where terh_max is null group by HATONEV order by HATONEV");
}

QString pregnancyCodesStatement()
{
    return QStringLiteral("select TERH_FIGY_KOD, FIGYELMEZTETES from DICT_TERH_FIGY");
}

QString breastFeedingCodesStatement()
{
    return QStringLiteral("select SZOPT_FIGY_KOD, FIGYELMEZTETES from DICT_SZOPT_FIGY");
}

QString spcIdWorkListStatement()
{
    // Lists packs whose colour or shape is an empty string. Rows with an empty SPC id or an adm_fi
    // of 'P' are left out, and DISTINCT applies to the id-and-name pair.
    return QStringLiteral("Select DISTINCT ALK_ID,GY_NEV from GY_GYOGYSZER where  alk_id <>'' and adm_fi<>'P' and "
                          "(szin='' or forma='') order by alk_id");
}

QString miscarriageListStatement()
{
    // One row per SPC id among the G-marked drugs, with the largest TTT code and the largest name
    // of that id, ordered by that name.
    return QStringLiteral("select ALK_ID,max(TTT_OEP),max(gy_nev) from gy_gyogyszer where gy_tip_fi = 'G' group by alk_id "
                          "order by max(gy_nev)");
}

QStringList uncheckedMiscarriageCodes(const QStringList &tttCodes, const QStringList &reviewedLines)
{
    // Each review line gives the 9 characters from index 25 as its key. A line shorter than 34
    // characters gives a shorter key, or an empty one.
    QSet<QString> reviewed;
    for (const QString &line : reviewedLines)
        reviewed.insert(line.mid(25, 9));
    QStringList out;
    for (const QString &code : tttCodes) {
        // Codes are trimmed before lookup and returned trimmed. Duplicates in tttCodes are kept.
        const QString c = code.trimmed();
        if (!reviewed.contains(c))
            out << c;
    }
    return out;
}

} // namespace tavrex
