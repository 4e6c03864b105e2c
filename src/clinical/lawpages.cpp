/*
 * Builds the legislation HTML pages from database rows: a list page of law entries with short
 * excerpts, the page of one entry with its text, the specialties entitled under it and the packs
 * it covers, and an index of every entry. Fixed HTML templates are filled through fillPlaceholders
 * and joined in order. applyImageLocator then resolves #imageLocator# over the finished page, so
 * it runs only after every piece is added. showLawList decides which page a statement leads to,
 * and composeLawPage parses a LAW link argument and hands it to entryPageHtml. writePage stores
 * each page under its fixed name and returns the path; composeLawPage and composeLawIndex log
 * failures to the diary and return an empty path. All queries share the one Database pointer m_db,
 * which may be null.
 */
#include "clinical/lawpages.h"

#include "clinical/lawstatements.h"
#include "core/appdirs.h"
#include "core/database.h"
#include "core/diary.h"
#include "core/pagetemplate.h"
#include "core/textutil.h"

#include <QHash>

namespace tavrex {

namespace {

// The page templates. Placeholders: #1# and #2# (header), #link#, #title#,
// #INSERT# (entry item), #TTT# and #title# (product item); #imageLocator# is
// filled in last, over the whole page.
const QString &pageStart()
{
    // Built once, on the first call; the returned reference stays valid for the rest of the
    // program.
    static const QString t = QStringLiteral(
        "<html><head><meta charset=\"utf-8\"><style type=\"text/css\">"
        "td.dotted { border-bottom: 2px dotted #CCCCCC; }</style></head>\n"
        "<body topmargin=\"25\" leftmargin=\"20\" rightmargin=\"20\" style=\"margin: 25px 20px 0px 20px;\">\n");
    return t;
}

const QString &headerTemplate()
{
    static const QString t = QStringLiteral(
        "<table width=\"100%\" cellPadding=\"0\" border=\"0\"><tr>"
        "<td width=\"100%\" background=\"#imageLocator#/cellBk.png\">"
        "&nbsp;&nbsp;&nbsp;<font face=\"Trebuchet MS\" size=\"4\" color=\"#4A4A4A\"><b>#1#</b></font><br>"
        "&nbsp;&nbsp;&nbsp;&nbsp;<font face=\"Arial\" size=\"2\" color=\"#4A4A4A\">#2#</font><br>"
        "</td></tr></table><br><font face=\"arial\">\n");
    return t;
}

const QString &entryItemTemplate()
{
    static const QString t = QStringLiteral(
        "<table width=\"100%\"><tr><td class=\"dotted\">&nbsp;&nbsp;<img src=\"#imageLocator#/law16.bmp\">&nbsp;&nbsp;"
        "<a class=\"nav\" href=\"#link#\"><font face=\"Trebuchet MS\" size=\"3\" color=\"#4A4A4A\"><b> #title#</b>"
        "</font></a><br>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;<font size=\"2\">#INSERT#</font>"
        "</td></tr></table>\n");
    return t;
}

const QString &productItemTemplate()
{
    static const QString t = QStringLiteral(
        "<table width=\"100%\"><tr><td class=\"dotted\"><font face=\"Trebuchet MS\" size=\"3\" color=\"#4A4A4A\">"
        "&nbsp;&nbsp;&nbsp;&nbsp;<a href=\"\\TTT\\#TTT#\\valami\">#title#</a><br></font></td></tr></table>\n");
    return t;
}

const QString &specialtyItemTemplate()
{
    static const QString t = QStringLiteral(
        "<table width=\"100%\"><tr><td class=\"dotted\"><font face=\"Trebuchet MS\" size=\"3\" color=\"#4A4A4A\">"
        "&nbsp;&nbsp;&nbsp;&nbsp;#title#<br></font></td></tr></table>\n");
    return t;
}

const QString &pageEnd()
{
    static const QString t = QStringLiteral("  </td></tr></table>");
    return t;
}

// The header with its two lines (markup as given).
QString header(const QString &title, const QString &subtitle)
{
    // Title goes into #1# and subtitle into #2#, inserted as they come, so the subtitle may carry
    // markup such as the <B> of listSubtitle.
    return fillPlaceholders(headerTemplate(), {{QStringLiteral("1"), title}, {QStringLiteral("2"), subtitle}});
}

QString entryItem(const QString &link, const QString &title, const QString &insert)
{
    return fillPlaceholders(entryItemTemplate(), {{QStringLiteral("link"), link},
                                                  {QStringLiteral("title"), title},
                                                  {QStringLiteral("insert"), insert}});
}

// Characters 1 to 31 become blanks.
QString blankControls(QString s)
{
    // Edits the by-value copy in place, and NUL (0) is left alone; for example "a\tb\r\n" becomes
    // "a b  ".
    for (QChar &c : s)
        if (c.unicode() >= 1 && c.unicode() <= 31)
            c = u' ';
    return s;
}

// One line of the specialties: name, the words of a real specialty, the
// entitlement in red, the place of work and the months when given.
QString specialtyLine(const Query &q)
{
    // A KOD from 1 to 9999 counts as a real specialty: the bold is closed around the added wording
    // and reopened for the entitlement.
    const qlonglong kod = q.asInteger(QStringLiteral("KOD"));
    QString line = QStringLiteral("<b>") + htmlEscaped(q.asString(QStringLiteral("LEIRAS")));
    if (kod > 0 && kod < 10000)
        line += QStringLiteral("</b> ") + QCoreApplication::translate("LawPages", "szakvizsgával") + QStringLiteral("<b>");
    line += QStringLiteral(" <font color=\"red\">") + htmlEscaped(q.asString(QStringLiteral("JOGOSULT")))
            + QStringLiteral("</font></b> ");
    const QString place = q.asString(QStringLiteral("KATEGORIA"));
    // The place is added only when KATEGORIA_ID is non-zero and the name is not blank; a zero id
    // hides even a filled-in name.
    if (q.asInteger(QStringLiteral("KATEGORIA_ID")) != 0 && !trimBlanks(place).isEmpty())
        line += QStringLiteral("  ") + QCoreApplication::translate("LawPages", "amennyiben munkahelye:") + QLatin1Char(' ') + htmlEscaped(place)
                + QLatin1Char(' ');
    const qlonglong months = q.asInteger(QStringLiteral("JIDOKORLAT"));
    // Months appear only when positive; 6 gives ", 6 " followed by the translated word.
    if (months > 0)
        line += QStringLiteral(", ") + QString::number(months) + QLatin1Char(' ') + QCoreApplication::translate("LawPages", "hónapig");
    return line;
}

} // namespace

QString LawPages::listSubtitle(const QString &searchText)
{
    // The search text is escaped before it goes inside the bold markup, so a "<" in it cannot open
    // a tag.
    return tr("A keresett \"<B>%1</B>\" kifejezés az alábbi jogszabályokban található:").arg(htmlEscaped(searchText));
}

QString LawPages::noLawPagePath()
{
    return programDir() + QStringLiteral("res/noLaw.htm");
}

LawPages::ListResult LawPages::showLawList(const QString &statement, bool noLawPage, const QString &searchText)
{
    ListResult result;
    Query q(m_db);
    // A statement that cannot run lists nothing.
    const int rows = m_db && q.open(statement) ? q.recordCount() : 0;
    // Without noLawPage, zero rows fall through to the list branch and give a list page with no
    // entries.
    if (noLawPage && rows == 0) {
        result.kind = ListResult::NoLawPage;
        result.page = noLawPagePath();
        return result;
    }
    if (rows == 1) {
        result.kind = ListResult::EntryPage;
        // The query still stands on its only row; the argument uses the line format
        // parseLawArgument reads, e.g. "rend_id=EU100\r\nrend_kod=12/b", with no highlight.
        result.page = composeLawPage(QStringLiteral("rend_id=") + q.asString(QStringLiteral("REND_ID"))
                                     + QStringLiteral("\r\n") + QStringLiteral("rend_kod=")
                                     + q.asString(QStringLiteral("RENDELET_KOD")));
        return result;
    }
    QStringList entries;
    // Reached with zero rows (when noLawPage is false) or with two or more rows.
    for (; !q.eof(); q.next())
        entries << lawEntryText(q.asString(QStringLiteral("RENDELET_KOD")), q.asString(QStringLiteral("REND_ID")));
    result.kind = ListResult::ListPage;
    // The stored entries are in the order the page shows them, so a caller can match a selection
    // against them.
    result.entries = lawOrder(entries);
    result.page = composeListPage(result.entries, searchText);
    return result;
}

QString LawPages::excerpt(const QString &rendId, const QString &rendKod)
{
    Query q(m_db);
    // A null database, a failed statement or no row all give an empty excerpt.
    if (!m_db || !q.open(lawExcerptStatement(rendId, rendKod)) || q.eof())
        return {};
    QString text = q.asString(0);
    // A leading "- " is dropped before the text is cut by shortenAtWord with 150 and 1.
    if (text.startsWith(QLatin1String("- ")))
        text.remove(0, 2);
    return shortenAtWord(text, 150, 1);
}

QString LawPages::composeListPage(const QStringList &entries, const QString &searchText)
{
    QString page = pageStart() + header(tr("Jogszabályok"), listSubtitle(searchText));
    for (const QString &entry : entries) {
        // The key is read back from the entry text, upper-cased and with "Ü" as "U"; each entry
        // costs one excerpt query.
        const LawEntryKey key = lawEntryKey(entry);
        page += entryItem(lawLinkHref(key.rendId, key.rendKod), htmlEscaped(entry), excerpt(key.rendId, key.rendKod));
    }
    page += pageEnd();
    // The whole page gets its image locator before writing; the path from writePage is returned
    // unchecked.
    return writePage(listPageName(), applyImageLocator(page));
}

bool LawPages::entryPageHtml(const QString &rendId, const QString &rendKod, const QString &highLight, QString *html,
                             QString *error)
{
    // Both html and error must be non-null, because every failure path writes *error.
    if (!m_db) {
        *error = QStringLiteral("no database");
        return false;
    }
    QString page = pageStart();
    Query q(m_db);

    // The entry's text.
    if (!q.open(lawTextStatement(rendId, rendKod))) {
        *error = q.lastError();
        return false;
    }
    // With no text row the page gets neither header nor text, but building continues with the
    // later sections.
    if (!q.eof())
        page += header(tr("A(z) %1 (%2) jogszabály tartalmának megtekintése").arg(htmlEscaped(rendKod), htmlEscaped(rendId)),
                       QString())
                + q.asString(QStringLiteral("KOZLONY_TEXT"));

    // The searched words, marked wherever they stand.
    if (!trimBlanks(highLight).isEmpty())
        page = replaceText(page, highLight,
                           QStringLiteral("<span style=\"BACKGROUND-COLOR: #ffff00\">") + highLight
                               + QStringLiteral("</span>"));

    // Who may prescribe under it.
    const QString eligibility = lawEligibilityStatement(rendId, rendKod);
    // An empty statement means the code's number part is not digits; the section is skipped
    // without an error.
    if (!eligibility.isEmpty()) {
        if (!q.open(eligibility)) {
            *error = q.lastError();
            return false;
        }
        // The section header appears only when at least one specialty row exists.
        if (!q.eof()) {
            page += QStringLiteral("<br><br>")
                    + header(tr("Szakvizsgák"), tr("A jogszabály alapján az alábbi szakvizsgák jogosultak gyógyszerírásra"));
            for (; !q.eof(); q.next())
                page += QString(specialtyItemTemplate()).replace(QStringLiteral("#title#"), specialtyLine(q));
            page += QStringLiteral("<br><br>");
        }
    }

    // The packs it covers, each leading back to the drug window.
    page += QStringLiteral("<br><br>") + header(tr("A jogszabály hatálya alá tartozó készítmények:"), QString());
    // The same Query is reopened; the products header above is added even when no pack follows.
    if (!q.open(lawProductsStatement(rendId, rendKod))) {
        *error = q.lastError();
        return false;
    }
    for (; !q.eof(); q.next())
        page += fillPlaceholders(productItemTemplate(),
                                 {{QStringLiteral("title"), htmlEscaped(q.asString(QStringLiteral("GY_NEV")))},
                                  {QStringLiteral("ttt"), htmlEscaped(q.asString(QStringLiteral("TTT_OEP")))}});
    *html = applyImageLocator(page);
    return true;
}

QString LawPages::composeLawPage(const QString &argument)
{
    const LawLinkArgs args = parseLawArgument(argument);
    QString html, error;
    if (!entryPageHtml(args.rendId, args.rendKod, args.highLight, &html, &error)) {
        // The view keeps its current page, because the empty return signals that nothing new was
        // written.
        writeDiaryError(QStringLiteral("gpJogszabalyHtm"), error);
        return {};
    }
    const QString path = writePage(entryPageName(), html);
    // An empty path from writePage means the page could not be written; the empty path is still
    // returned after logging.
    if (path.isEmpty())
        writeDiaryError(QStringLiteral("gpJogszabalyHtm"), QStringLiteral("cannot write ") + entryPageName());
    return path;
}

QString LawPages::composeLawIndex()
{
    Query q(m_db);
    // A null database is logged as "no database" rather than as a query error.
    if (!m_db || !q.open(lawIndexStatement())) {
        writeDiaryError(QStringLiteral("actLawsExecute"), m_db ? q.lastError() : QStringLiteral("no database"));
        return {};
    }
    // The first row of each display text gives its link and excerpt.
    QStringList titles;
    // Keyed by the title without "_" because lawOrder returns its texts stripped of "_"; with the
    // raw title, the lookups below would miss.
    QHash<QString, std::pair<QString, QString>> firstRow;
    for (; !q.eof(); q.next()) {
        const QString kod = q.asString(QStringLiteral("rendelet_kod"));
        const QString id = q.asString(QStringLiteral("rend_id"));
        const QString title = lawIndexTitle(kod, id);
        // Law order gives the titles back without "_": they are found by that form.
        const QString key = QString(title).remove(u'_');
        // Rows come ordered by rend_id, rendelet_kod, so a repeated title keeps the link and
        // excerpt of its first row and is listed once.
        if (firstRow.contains(key))
            continue;
        titles << title;
        firstRow.insert(key, {lawLinkHref(id, kod),
                                blankControls(shortenAtSentence(q.asString(QStringLiteral("kozlony_text")), 140, 240))});
    }
    QString page = pageStart()
                   + header(tr("Az összes finanszírozási jogszabály jegyzéke"),
                            tr("Kattintson bármely jogszabályra, annak tartalmának megjelentéséhez"));
    for (const QString &title : lawOrder(titles)) {
        const auto it = firstRow.constFind(title);
        // A lookup that misses gives an empty link and excerpt instead of failing.
        const auto &[link, text] = it != firstRow.constEnd() ? it.value() : std::pair<QString, QString>();
        page += entryItem(link, htmlEscaped(title), text);
    }
    page += pageEnd();
    const QString path = writePage(indexPageName(), applyImageLocator(page));
    if (path.isEmpty())
        writeDiaryError(QStringLiteral("actLawsExecute"), QStringLiteral("cannot write ") + indexPageName());
    return path;
}

} // namespace tavrex
