/*
 * Builds the HTML pages of the interaction module from templates, database rows and the engine's
 * result entries, and writes each page through writePage(). The templates carry #name#
 * placeholders that fill() replaces, and applyImageLocator() resolves #imageLocator# on the
 * finished page. Pages that run statements use the report's own connection or the shared one. A
 * statement that fails is logged to the diary through reportError() and turns the whole page into
 * an empty string, so no file is written. Ids taken from links enter statements only as parsed
 * numbers, and codes enter only through quotedStr().
 */
#include "clinical/interactionreport.h"

#include "clinical/interactionengine.h"
#include "core/database.h"
#include "core/datamodule.h"
#include "core/diary.h"
#include "core/jetsql.h"
#include "core/locallink.h"
#include "core/pagetemplate.h"
#include "core/textutil.h"

#include <QCoreApplication>
#include <QUrl>

namespace tavrex {

namespace {

// Translated under the "InteractionReport" context, so every caption and message in this file
// shares one translation context.
QString tr(const char *text)
{
    return QCoreApplication::translate("InteractionReport", text);
}

// Replaces each #key# placeholder of the template with its value.
QString fill(const QString &templ, const QHash<QString, QString> &values)
{
    return fillPlaceholders(templ, values);
}

// A number for a statement, or nothing: ids from links enter statements
// only as validated numbers.
bool asNumber(const QString &text, qlonglong *value)
{
    bool ok = false;
    // Surrounding blanks are allowed: " 42 " gives 42, while "42a" or an empty text fails and
    // leaves *value untouched.
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (ok)
        *value = v;
    return ok;
}

// Only leading '0' characters are removed: "003" gives "3", and "000" gives an empty string, not
// "0".
QString stripLeadingZeros(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i) == QLatin1Char('0'))
        ++i;
    return s.mid(i);
}

// The diary tag is the place prefixed with "interactionReport.", for example
// "interactionReport.levelHeader".
void reportError(const QString &place, const QString &message)
{
    writeDiaryError(QStringLiteral("interactionReport.") + place, message);
}

// Name of a drug code in the drug records (code "=" fields, name is field 5).
QString recordName(const QStringList &records, const QString &code)
{
    for (const QString &line : records) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The first line whose code matches, ignoring case, wins. A line without '=' is never a
        // match.
        if (eq < 0 || line.left(eq).compare(code, Qt::CaseInsensitive) != 0)
            continue;
        const QStringList f = line.mid(eq + 1).split(QLatin1Char('\t'));
        // A record with five or fewer fields, or a code found in no line, yields an empty name.
        return f.size() > 5 ? f.at(5) : QString();
    }
    return {};
}

// Pair key of a result entry: between the level's "_" and the "=".
QString entryPairKey(const QString &entry)
{
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    // An entry whose '=' comes before index 4 has no room for a level and '_', so it has no key.
    if (eq < 4)
        return {};
    // Takes the text from index 4 up to the '=': "002_ABC-DEF=P..." has '=' at 11, which gives
    // "ABC-DEF".
    return entry.mid(4, eq - 4);
}

} // namespace

namespace interactiontemplates {

// Opens the document and defines the dotted cell border and the undecorated link style that the
// item templates use. pageEnd() closes the page.
QString pageStart()
{
    return QStringLiteral(
        "<html><head><meta charset=\"utf-8\">\n"
        "<style type=\"text/css\">\n"
        "td.dotted { border-bottom: 2px dotted #CCCCCC; }\n"
        "a.nav { text-decoration: none; }\n"
        "</style></head>\n"
        "<body topmargin=\"25\" leftmargin=\"20\" rightmargin=\"20\" "
        "style=\"margin-top: 25px; margin-left: 20px; margin-right: 20px\">\n");
}

// #1# is the bold title and #2# the smaller line below it.
QString titleBlock()
{
    return QStringLiteral(
        "<table width=\"100%\" cellpadding=\"0\" border=\"0\"><tr><td width=\"100%\">"
        "&nbsp;&nbsp;&nbsp;<font face=\"Trebuchet MS\" size=\"4\" color=\"#4A4A4A\"><b>#1#</b></font><br>"
        "&nbsp;&nbsp;&nbsp;&nbsp;<font face=\"Arial\" size=\"2\" color=\"#4A4A4A\">#2#</font>"
        "</td></tr></table><br>\n");
}

// Has the same layout as titleBlock(), drawn on the cellBk.png background. The class's
// levelHeader() fills it.
QString levelHeader()
{
    return QStringLiteral(
        "<table width=\"100%\" cellpadding=\"0\" border=\"0\"><tr>"
        "<td width=\"100%\" background=\"#imageLocator#/cellBk.png\">"
        "&nbsp;&nbsp;&nbsp;<font face=\"Trebuchet MS\" size=\"4\" color=\"#4A4A4A\"><b>#1#</b></font><br>"
        "&nbsp;&nbsp;&nbsp;&nbsp;<font face=\"Arial\" size=\"2\" color=\"#4A4A4A\">#2#</font>"
        "</td></tr></table><br>\n");
}

// An item whose title is a link. #picture#, #link#, #title# and #TEXT# are filled per item.
QString linkedItem()
{
    return QStringLiteral(
        "<table width=\"100%\"><tr><td class=\"dotted\">&nbsp;&nbsp;<img src=\"#picture#\">&nbsp;&nbsp;"
        "<a class=\"nav\" href=\"#link#\"><font face=\"Trebuchet MS\" size=\"3\" color=\"#4A4A4A\">"
        "<b> #title#</b></font></a><br>"
        "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<font size=\"2\">#TEXT#</font>"
        "</td></tr></table>\n");
}

// Has the same layout as linkedItem() but without a link around the title.
QString plainItem()
{
    return QStringLiteral(
        "<table width=\"100%\"><tr><td class=\"dotted\">&nbsp;&nbsp;<img src=\"#picture#\">&nbsp;&nbsp;"
        "<font face=\"Trebuchet MS\" size=\"3\" color=\"#4A4A4A\"><b> #title#</b></font><br>"
        "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<font size=\"2\">#TEXT#</font>"
        "</td></tr></table>\n");
}

QString pageEnd()
{
    return QStringLiteral("  </td></tr></table>");
}

} // namespace interactiontemplates

// A closed query gives no rows. A column missing from the result set is found as a negative index
// and gives an empty string in every row.
QVector<SingleDrugRow> singleDrugRows(Query &query)
{
    QVector<SingleDrugRow> rows;
    if (!query.isOpen())
        return rows;
    const int level = query.fieldIndex(QStringLiteral("INT_SZINT"));
    const int code = query.fieldIndex(QStringLiteral("qmthatuj"));
    const int name = query.fieldIndex(QStringLiteral("QMTHATNEV"));
    for (int r = 0; r < query.recordCount(); ++r)
        rows.append({level >= 0 ? query.value(r, level).toString() : QString(),
                     code >= 0 ? query.value(r, code).toString() : QString(),
                     name >= 0 ? query.value(r, name).toString() : QString()});
    return rows;
}

// Delegates to the engine, so the report and the engine build the same literature ids for a pair.
QString pairLiterature(const QStringList &results, const QString &code1, const QString &code2)
{
    return InteractionEngine::literatureIds(results, code1, code2);
}

// The name is percent-encoded into the query string. A name of "a b" becomes "a%20b".
QString ingredientSearchUrl(const QString &name)
{
    return QStringLiteral("https://www.google.com/search?q=") + QString::fromLatin1(QUrl::toPercentEncoding(name))
        + QStringLiteral("#hl=hu");
}

InteractionReport::InteractionReport(Database *db) : m_db(db) {}

// Falls back to the shared connection when the report was made without one.
Database *InteractionReport::database() const
{
    return m_db ? m_db : sharedConnection();
}

QString InteractionReport::resultCaption()
{
    return tr("Gyógyszerkölcsönhatás-vizsgálat eredménye");
}

// The drug name is placed between double quotes inside the translated caption.
QString InteractionReport::singleDrugCaption(const QString &drugName)
{
    return tr("A(z) ") + QLatin1Char('"') + drugName + QLatin1Char('"') + tr(" készítmény kölcsönhatásai");
}

// The level text is trimmed and its leading zeros are stripped: "003" queries LEVEL_ID 3 and shows
// intLevel3.png. A text that is not a number queries LEVEL_ID 0. A missing row still succeeds,
// with an empty level name. Only a failed statement sets *ok to false.
QString InteractionReport::levelHeader(const QString &levelText, bool *ok)
{
    const QString v = stripLeadingZeros(levelText.trimmed());
    bool isNumber = false;
    const int id = v.toInt(&isNumber);
    Query q(database());
    if (!q.open(QStringLiteral("select * from INT_LEVEL where LEVEL_ID = ") + QString::number(isNumber ? id : 0))) {
        reportError(QStringLiteral("levelHeader"), q.lastError());
        if (ok)
            *ok = false;
        return {};
    }
    const QString name = q.eof() ? QString() : q.asString(QStringLiteral("LEVEL_TXT"));
    if (ok)
        *ok = true;
    return fill(interactiontemplates::levelHeader(),
                {{QStringLiteral("1"), QStringLiteral("<img src=\"#imagelocator#/intLevel") + htmlEscaped(v)
                                           + QStringLiteral(".png\">") + htmlEscaped(name)},
                 {QStringLiteral("2"), QString()}});
}

// An 8-character code is treated as a single ingredient. Its product count picks the link: a count
// above zero links to the product list, while zero or a missing row links to a web search for the
// name, which is empty when there is no row. Any other code length links to the ingredient page
// with a different picture and no text.
QString InteractionReport::ingredientItem(const QString &code, const QString &title, bool *ok)
{
    QString picture, link, text;
    if (code.size() == 8) {
        picture = QStringLiteral("molecule32.png");
        Query q(database());
        if (!q.open(QStringLiteral("select PRODUCT_COUNT, QMTHATNEV from DICT_QMTHATOKOD where QMTHAT_ID = ")
                    + quotedStr(code))) {
            reportError(QStringLiteral("ingredientItem"), q.lastError());
            if (ok)
                *ok = false;
            return {};
        }
        const qlonglong count = q.eof() ? 0 : q.asInteger(QStringLiteral("PRODUCT_COUNT"));
        if (count != 0) {
            link = localLinkHref(QStringLiteral("productListByIng"), QStringLiteral("id=") + code);
            text = tr("Ez a hatóanyag <b>") + QString::number(count)
                + tr("</b> Magyarországon forgalmazott termékben található meg.");
        } else {
            link = htmlEscaped(ingredientSearchUrl(q.eof() ? QString() : q.asString(QStringLiteral("QMTHATNEV"))));
            text = tr("Ezen hatóanyagot tartalmazó készítmény nincs forgalomban Magyarországon.");
        }
    } else {
        picture = QStringLiteral("chem32.png");
        link = localLinkHref(QStringLiteral("qmtIngredient"), QStringLiteral("id=") + code);
    }
    if (ok)
        *ok = true;
    return fill(interactiontemplates::linkedItem(), {{QStringLiteral("title"), htmlEscaped(title)},
                                                     {QStringLiteral("picture"), QStringLiteral("#imageLocator#/") + picture},
                                                     {QStringLiteral("link"), link},
                                                     {QStringLiteral("text"), text}});
}

// Each drug record is "code=" followed by tab-separated fields. Field 4 is the SPC id, field 5 the
// name and field 6 the text shown in parentheses; a record without '=' is skipped. *ok stays false
// until the whole page is built, so a failed level header leaves it false.
QString InteractionReport::resultPageHtml(const QStringList &results, const QStringList &drugRecords, bool *ok)
{
    if (ok)
        *ok = false;
    QString drugList = QStringLiteral("<ul>");
    for (const QString &line : drugRecords) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QStringList f = line.mid(eq + 1).split(QLatin1Char('\t'));
        const auto field = [&f](int i) { return i < f.size() ? f.at(i) : QString(); };
        drugList += QStringLiteral("<li><a href=\"") + localLinkHref(QStringLiteral("showspc"), QStringLiteral("id=") + field(4))
            + QStringLiteral("\">") + htmlEscaped(field(5)) + QStringLiteral(" (") + htmlEscaped(field(6))
            + QStringLiteral(")</a></li>\r");
    }
    drugList += QStringLiteral("</ul>");

    QString page = interactiontemplates::pageStart();
    if (results.isEmpty()) {
        page += fill(interactiontemplates::titleBlock(),
                     {{QStringLiteral("1"), tr("Az alábbi készítmények között nincs kölcsönhatás:")},
                      {QStringLiteral("2"), drugList}});
    } else {
        page += fill(interactiontemplates::titleBlock(),
                     {{QStringLiteral("1"), tr("Az alábbi készítmények közötti kölcsönhatás-vizsgálat eredménye:")},
                      {QStringLiteral("2"), drugList}});
        // Groups by pair key, in the order each pair is first met; the
        // first entry of a pair is its most severe one.
        QStringList pairs;
        // levels[i] is the level of pairs[i], taken from the first entry met for that pair.
        QStringList levels;
        for (const QString &entry : results) {
            // Only the first tab-separated section of an entry carries the pair key.
            const QString key = entryPairKey(entry.section(QLatin1Char('\t'), 0, 0));
            if (pairs.contains(key))
                continue;
            pairs << key;
            // The level is read from the entry's first three characters with leading zeros
            // stripped, so "002_A-B=..." gives level "2".
            levels << stripLeadingZeros(entry.left(3));
        }
        QString previousLevel;
        bool first = true;
        for (int i = 0; i < pairs.size(); ++i) {
            // A header is written only when the level differs from the previous pair's level.
            // Results ordered by level give one header per level; a level that comes back after
            // another one gets a second header.
            if (first || levels.at(i) != previousLevel) {
                bool headerOk = false;
                page += levelHeader(levels.at(i), &headerOk);
                if (!headerOk)
                    return {};
                previousLevel = levels.at(i);
                first = false;
            }
            // The key is split at its first '-'. A key without '-' gives an empty second code, and
            // so an empty second name in the title.
            const qsizetype dash = pairs.at(i).indexOf(QLatin1Char('-'));
            const QString code1 = dash < 0 ? pairs.at(i) : pairs.at(i).left(dash);
            const QString code2 = dash < 0 ? QString() : pairs.at(i).mid(dash + 1);
            const QString title = htmlEscaped(recordName(drugRecords, code1)) + QStringLiteral(" - ")
                + htmlEscaped(recordName(drugRecords, code2));
            // The link's id is the literature id list that pairLiterature() builds from all the
            // result entries for this pair.
            const QString text = tr("A gyógyszerek közötti összes kölcsönhatás szakirodalmi hivatkozásainak "
                                    "megtekintéséhez kattintson: ")
                + QStringLiteral("<a href=\"")
                + localLinkHref(QStringLiteral("INTCOMPOUNDLITERATURE"),
                                QStringLiteral("id=") + pairLiterature(results, code1, code2))
                + QStringLiteral("\">") + tr("ide.") + QStringLiteral("</a>");
            page += fill(interactiontemplates::plainItem(), {{QStringLiteral("title"), title},
                                                             {QStringLiteral("text"), text},
                                                             {QStringLiteral("picture"),
                                                              QStringLiteral("#imageLocator#/interaction.png")}});
        }
    }
    page += interactiontemplates::pageEnd();
    if (ok)
        *ok = true;
    return applyImageLocator(page);
}

// The file is written only when the page was built. Otherwise the return is empty, just as the
// return of writePage() would be on failure.
QString InteractionReport::writeResultPage(const QStringList &results, const QStringList &drugRecords)
{
    bool ok = false;
    const QString html = resultPageHtml(results, drugRecords, &ok);
    return ok ? writePage(QStringLiteral("interaction.htm"), html) : QString();
}

namespace {
// Kept untranslated here. Each use passes it through tr().
const char *const noInteractions = "<h1>A kiválasztott készítménynek nincsenek ismert kölcsönhatásai.</h1>";
}

// A level header is written before the first row and again whenever a row's level differs from the
// previous row's level. A failed header or a failed item discards the whole page.
QString InteractionReport::singleDrugPageHtml(const QVector<SingleDrugRow> &rows, bool *ok)
{
    if (ok)
        *ok = false;
    QString page = interactiontemplates::pageStart();
    if (rows.isEmpty())
        page += tr(noInteractions);
    QString previous;
    bool first = true;
    for (const SingleDrugRow &row : rows) {
        bool itemOk = false;
        if (first || row.level != previous) {
            page += levelHeader(row.level, &itemOk);
            if (!itemOk)
                return {};
            previous = row.level;
            first = false;
        }
        page += ingredientItem(row.code, row.name, &itemOk);
        if (!itemOk)
            return {};
    }
    page += interactiontemplates::pageEnd();
    if (ok)
        *ok = true;
    return applyImageLocator(page);
}

QString InteractionReport::writeSingleDrugPage(const QVector<SingleDrugRow> &rows)
{
    bool ok = false;
    const QString html = singleDrugPageHtml(rows, &ok);
    return ok ? writePage(QStringLiteral("generalInt.htm"), html) : QString();
}

QString InteractionReport::ingredientGroupPage(const QString &groupCode)
{
    Query q(database());
    // Lists the codes that start with groupCode, leaving out the group code itself, in code order.
    // Each listed code then goes through ingredientItem(), which links it by its length.
    if (!q.open(QStringLiteral("select * from DICT_QMTHATOKOD where QMTHAT_ID like ") + quotedStr(groupCode + u'%')
                + QStringLiteral(" AND QMTHAT_ID <> ") + quotedStr(groupCode) + QStringLiteral(" order by QMTHAT_ID"))) {
        reportError(QStringLiteral("qmtIngredient"), q.lastError());
        return {};
    }
    QString page = interactiontemplates::pageStart();
    if (q.recordCount() == 0)
        page += tr(noInteractions);
    for (; !q.eof(); q.next()) {
        bool ok = false;
        page += ingredientItem(q.asString(QStringLiteral("QMTHAT_ID")), q.asString(QStringLiteral("QMTHATNEV")), &ok);
        if (!ok)
            return {};
    }
    page += interactiontemplates::pageEnd();
    return writePage(QStringLiteral("generalInt_") + groupCode + QStringLiteral(".htm"), applyImageLocator(page));
}

// Lists the products that contain the ingredient directly, or that contain it as a component of a
// combination. Each name appears once, with its largest ALK_ID, which serves as the SPC link id.
QString InteractionReport::productsPage(const QString &ingredientCode)
{
    Query q(database());
    const QString c = quotedStr(ingredientCode);
    if (!q.open(QStringLiteral("select GY_NEV, MAX(ALK_ID) as ALK_ID from GY_GYOGYSZER where QMTHATKOD = ") + c
                + QStringLiteral("\n OR QMTHATKOD in (select QMTKOMB_ID from GY_KOMBINACIO where QMTHAT_FI = ") + c
                + QStringLiteral(")\n GROUP BY gy_nev ORDER BY gy_nev"))) {
        reportError(QStringLiteral("productListByIng"), q.lastError());
        return {};
    }
    QString page = interactiontemplates::pageStart();
    // Reopened once per product name. Each open replaces the previous result.
    Query product(database());
    for (; !q.eof(); q.next()) {
        const QString name = q.asString(QStringLiteral("GY_NEV"));
        // Column 2 is the number of packagings of the name and column 1 a distributor name. An
        // empty distributor leaves out the distributor sentence.
        if (!product.open(QStringLiteral("select GY_NEV, max(FORGALMAZO_NEVE), count(*) from GY_GYOGYSZER where GY_NEV = ")
                          + quotedStr(name) + QStringLiteral(" group by GY_NEV"))) {
            reportError(QStringLiteral("productListByIng"), product.lastError());
            return {};
        }
        QString text;
        if (!product.eof()) {
            text = tr("A termék <b>") + product.asString(2) + tr("</b> féle kiszerelésben kapható.");
            const QString company = product.asString(1);
            if (!company.isEmpty())
                text += tr(" A forgalmazó neve: <b>") + htmlEscaped(company) + QStringLiteral("</b>");
        }
        page += fill(interactiontemplates::linkedItem(),
                     {{QStringLiteral("title"), htmlEscaped(name)},
                      {QStringLiteral("picture"), QStringLiteral("#imageLocator#/pill32.png")},
                      {QStringLiteral("link"), localLinkHref(QStringLiteral("showSPC"),
                                                             QStringLiteral("id=") + q.asString(QStringLiteral("ALK_ID")))},
                      {QStringLiteral("text"), text}});
    }
    page += interactiontemplates::pageEnd();
    return writePage(QStringLiteral("products.htm"), applyImageLocator(page));
}

// Three outcomes: a text id that is not a number gives ok with nothing found; a failed statement
// gives not ok; a missing row gives ok with nothing found.
QString InteractionReport::interactionText(const QString &textId, bool *ok, bool *found)
{
    *ok = true;
    *found = false;
    qlonglong id = 0;
    if (!asNumber(textId, &id))
        return {}; // not a number: finds nothing
    Query q(database());
    if (!q.open(QStringLiteral("select * from INT_TUDTXT where INTTXTID = ") + QString::number(id))) {
        reportError(QStringLiteral("interactionLiterature"), q.lastError());
        *ok = false;
        return {};
    }
    if (q.eof())
        return {};
    *found = true;
    // The Hungarian text is preferred, and the other text column is used only when it is blank
    // after trimming.
    QString text = q.asString(QStringLiteral("INTTXTHU")).trimmed();
    if (text.isEmpty())
        text = q.asString(QStringLiteral("INTTXT")).trimmed();
    // The texts are markup by design.
    return text.replace(QLatin1Char('\r'), QStringLiteral("<br>"));
}

// A text that is missing or failed to load writes no page and returns an empty string.
QString InteractionReport::literaturePage(const QString &textId)
{
    bool ok = false;
    bool found = false;
    const QString text = interactionText(textId, &ok, &found);
    if (!ok || !found)
        return {};
    QString page = interactiontemplates::pageStart()
        + fill(interactiontemplates::titleBlock(),
               {{QStringLiteral("1"), tr("Gyógyszerkölcsönhatás leírása")}, {QStringLiteral("2"), QString()}})
        + QStringLiteral("<br>") + text;
    return writePage(QStringLiteral("intLiterature.htm"), applyImageLocator(page));
}

// references is a '+'-separated list of "literatureId=textId" parts, for example "12=345+=67". A
// part with no '=' or with a blank text id is skipped. A text that is missing or empty is also
// skipped. A failed statement discards the whole page.
QString InteractionReport::compoundLiteraturePage(const QString &references)
{
    QString page = interactiontemplates::pageStart()
        + fill(interactiontemplates::titleBlock(),
               {{QStringLiteral("1"), tr("Gyógyszerkölcsönhatás leírása")}, {QStringLiteral("2"), QString()}})
        + QStringLiteral("<br><br><ul>");
    Query q(database());
    for (const QString &part : references.split(QLatin1Char('+'))) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        // In "=67" the literature id is empty, so asNumber() fails and the text is shown without a
        // literature heading.
        const QString literatureId = eq < 0 ? part : part.left(eq);
        const QString textId = eq < 0 ? QString() : part.mid(eq + 1);
        if (textId.trimmed().isEmpty())
            continue;
        bool ok = false;
        bool found = false;
        const QString text = interactionText(textId, &ok, &found);
        if (!ok)
            return {};
        if (!found || text.isEmpty())
            continue;
        QString literature;
        qlonglong lid = 0;
        if (asNumber(literatureId, &lid)) {
            if (!q.open(QStringLiteral("select * from INT_IROD where IROD_ID = ") + QString::number(lid))) {
                reportError(QStringLiteral("intCompoundLiterature"), q.lastError());
                return {};
            }
            if (!q.eof())
                literature = q.asString(QStringLiteral("IRODALOM")).trimmed();
        }
        // The literature name is escaped and bolded before the text. The text itself is markup and
        // goes in as it is.
        const QString literaturePart =
            literature.isEmpty() ? QString()
                                 : QStringLiteral("<B>") + htmlEscaped(literature) + QStringLiteral(":</B>&nbsp;&nbsp;");
        page += QStringLiteral("<li>") + literaturePart + text + QStringLiteral("<br></li>");
    }
    page += QStringLiteral("</ul>") + interactiontemplates::pageEnd();
    return writePage(QStringLiteral("intLiterature.htm"), applyImageLocator(page));
}

} // namespace tavrex
