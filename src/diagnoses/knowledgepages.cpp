// The statements and composition of the knowledge pages.
#include "diagnoses/knowledgepages.h"

#include "core/cp1250.h"
#include "core/database.h"
#include "core/diary.h"
#include "core/htmltext.h"
#include "core/jetsql.h"
#include "core/locallink.h"
#include "core/pagetemplate.h"
#include "core/textutil.h"
#include "diagnoses/articletext.h"
#include "diagnoses/knowledgetemplates.h"

#include <QFile>

namespace tavrex {

namespace kt = knowledgetemplates;

namespace {

QString q(const QString &text)
{
    return quotedStr(text);
}

QString officialSubtitle()
{
    return QCoreApplication::translate("KnowledgePages",
                                       "Az Egészségügyi Államtitkárság által jóváhagyott dokumentum(ok)");
}

// index selects the wording of the full test list over that of one diagnosis' tests.
QString laborHeader(bool index)
{
    const QString book = QStringLiteral("\"") + QCoreApplication::translate("KnowledgePages", "Laboratóriumi normálértékek")
                         + QStringLiteral("\"");
    return index ? kt::headerHtml(QCoreApplication::translate("KnowledgePages", "Összes laborvizsgálat"),
                                  QCoreApplication::translate("KnowledgePages", "A %1 szakkönyvben szereplő leírások")
                                      .arg(book))
                 : kt::headerHtml(QCoreApplication::translate("KnowledgePages", "Laborvizsgálatok"),
                                  QCoreApplication::translate("KnowledgePages",
                                                              "A %1 szakkönyvben szereplő diagnózisleírások")
                                      .arg(book));
}

QString chapterHeader()
{
    return kt::headerHtml(QCoreApplication::translate("KnowledgePages", "Orvos a családban"),
                          QCoreApplication::translate("KnowledgePages", "Az %1 kézikönyv kapcsolódó fejezetei")
                              .arg(QStringLiteral("\"MSD - orvos a családban\"")));
}

} // namespace

// Every statement goes through here. The query is bound to m_db first; on a missing database or a
// failed open, the diary gets place plus the error, e.g. "error.getLabor > " followed by the
// message. Callers turn false into an empty result.
bool KnowledgePages::open(Query &query, const QString &sql, const QString &place)
{
    query.setDatabase(m_db);
    if (m_db && query.open(sql))
        return true;
    writeDiary(place + (m_db ? query.lastError() : QStringLiteral("no database")));
    return false;
}

QString KnowledgePages::finish(const QString &body, const QString &name)
{
    return writePage(name, collapseDoubles(applyImageLocator(body + kt::pageEnd()), QStringLiteral("file://")));
}

QStringList KnowledgePages::diagnosisWords(const QString &code, const QString &kinds)
{
    // No kinds means "wr". Each letter becomes its own quoted item of the IN list, so "wra" yields
    // three items.
    const QString k = kinds.isEmpty() ? QStringLiteral("wr") : kinds;
    QStringList letters;
    for (const QChar c : k)
        letters << q(QString(c));
    Query query;
    if (!open(query,
              QStringLiteral("SELECT DISTINCT DICT_DIAG_CODE.DIAG_NEVE, DICT_DIAG_CODE.EGYEB_NEV, DICT_DIAG_BNO.KAPCS "
                             "FROM DICT_DIAG_BNO INNER JOIN DICT_DIAG_CODE ON DICT_DIAG_BNO.DIAG_CODE = "
                             "DICT_DIAG_CODE.DIAG_CODE\nWHERE (DICT_DIAG_BNO.BNO_KOD=")
                  + q(code) + QStringLiteral(") AND (DICT_DIAG_BNO.KAPCS in (") + letters.join(QStringLiteral(", "))
                  + QStringLiteral("));"),
              QStringLiteral("error.diagnosisWords > ")))
        return {};
    QStringList words;
    // Both name columns of each row feed the list, trimmed; blanks and repeats are dropped and the
    // first-seen order is kept.
    for (; !query.eof(); query.next())
        for (const char *field : {"DIAG_NEVE", "EGYEB_NEV"}) {
            const QString w = query.asString(QString::fromLatin1(field)).trimmed();
            if (!w.isEmpty() && !words.contains(w))
                words << w;
        }
    return words;
}

// ---- protocols -----------------------------------------------------------------------------

QString KnowledgePages::protocolItems(Query &query)
{
    // Rows are expected ordered by MML_TIPUS, so each run of one type gets a single header,
    // written when the type differs from the row before. previousType starts empty, so leading
    // rows of empty type get no header at all, and every later change to a non-empty type adds a
    // "<br>" first. "ML" and "IE"/"P" get named headers; any other type gets an empty one.
    QString html;
    QString previousType;
    for (; !query.eof(); query.next()) {
        const QString type = query.asString(QStringLiteral("MML_TIPUS"));
        if (type != previousType) {
            if (!type.isEmpty())
                html += QStringLiteral("<br>");
            if (type == QLatin1String("ML"))
                html += kt::headerHtml(tr("Módszertani levelek"), officialSubtitle());
            else if (type == QLatin1String("IE") || type == QLatin1String("P"))
                html += kt::headerHtml(tr("Szakmai protokollok"), officialSubtitle());
            else
                html += kt::headerHtml({}, {});
        }
        previousType = type;
        // Each document's link comes from protocolDocumentLink() for base + "SzakmaiProt/" +
        // MML_URL. On a local base, this writes one PDF page per document.
        html += kt::linkItemHtml(type, protocolDocumentLink(m_folders.protocolBase,
                                                            QStringLiteral("SzakmaiProt/")
                                                                + query.asString(QStringLiteral("MML_URL"))),
                                 query.asString(QStringLiteral("MML_NAME")));
    }
    return html;
}

QString KnowledgePages::financingItems(Query &query)
{
    // With no financing rows there is no header either, so the section vanishes.
    if (query.eof())
        return {};
    QString html = QStringLiteral("<br>") + kt::headerHtml(tr("Finanszírozási protokoll"), officialSubtitle());
    for (; !query.eof(); query.next())
        html += kt::linkItemHtml(QStringLiteral("finProt"),
                                 protocolDocumentLink(m_folders.protocolBase,
                                                      QStringLiteral("FinProt/")
                                                          + query.asString(QStringLiteral("FINPROT_URL"))),
                                 query.asString(QStringLiteral("FINPROT_NAME")));
    return html;
}

KnowledgePages::Outcome KnowledgePages::protocolsPage(const DiagnosisRow &row)
{
    // Whitespace-only flags count as absent. Only when both are absent is the page skipped as
    // NothingOfKind, before any query runs.
    if (row.hasSzakmaiProt.trimmed().isEmpty() && row.hasFinProt.trimmed().isEmpty())
        return {Outcome::NothingOfKind, {}};
    // The code is upper-cased and quoted once, then used in both statements.
    const QString b = q(upperText(row.code));
    Query mml, fin;
    const QString place = QStringLiteral("getSzakmaiProt > ");
    // Both statements must open. On either failure the diary has the reason and {} is returned.
    if (!open(mml,
              QStringLiteral("select distinct * from dict_mml where MML_ID in (Select MML_FI from DICT_MML_BNO where "
                             "BNO_KOD = ")
                  + b + QStringLiteral(") order by MML_TIPUS, MML_NAME"),
              place)
        || !open(fin,
                 QStringLiteral("select distinct * from dict_finprot where FINPROT_ID in (Select FINPROT_FI from "
                                "DICT_FINPROT_BNO where BNO_KOD = ")
                     + b + QStringLiteral(") order by FINPROT_NAME"),
                 place))
        return {};
    // An empty path from finish() means the page could not be written: Failed.
    const QString page = finish(kt::pageStart() + protocolItems(mml) + financingItems(fin), QStringLiteral("bnoPage.htm"));
    return {page.isEmpty() ? Outcome::Failed : Outcome::Page, page};
}

QString KnowledgePages::protocolIndex()
{
    const QString place = QStringLiteral("error.getFullMML > ");
    Query sections;
    // One statement lists the sections, then one more runs per section. Any failing statement
    // drops the whole index to "" rather than returning a partial page.
    if (!open(sections, QStringLiteral("select distinct  MML_SECTION from DICT_MML order by MML_SECTION"), place))
        return {};
    QString body = kt::pageStart();
    for (; !sections.eof(); sections.next()) {
        const QString section = sections.asString(0);
        Query rows;
        if (!open(rows,
                  QStringLiteral("select distinct * from DICT_MML where MML_SECTION = ") + q(section)
                      + QStringLiteral(" order by MML_TIPUS, MML_NAME"),
                  place))
            return {};
        // A section with no rows gets no header.
        if (rows.eof())
            continue;
        // Section names come from the database and are escaped before they go into the header.
        body += kt::headerHtml(htmlEscaped(section), {}) + protocolItems(rows);
    }
    Query fin;
    if (!open(fin, QStringLiteral("select distinct * from dict_finprot order by FINPROT_NAME"), place))
        return {};
    body += financingItems(fin);
    return finish(body, QStringLiteral("mmlFull.htm"));
}

// ---- articles ------------------------------------------------------------------------------

QString KnowledgePages::articleItems(const QString &code, bool *ok)
{
    *ok = false;
    // Four passes run by link kind in a fixed order: w, then r, then s, then h or a, each ordered
    // by REF, book and ID. Articles found in an earlier pass are skipped later through listed, so
    // each article appears once, under its first kind.
    static const char *const endings[] = {
        ") AND (DICT_DIAG_BNO.KAPCS='w' )) ORDER BY DICT_GP_KONYV_DIAG.REF DESC , DICT_GP_KONYV.KONYV DESC , "
        "DICT_GP_KONYV.ID;",
        ") AND (DICT_DIAG_BNO.KAPCS='r' )) ORDER BY DICT_GP_KONYV_DIAG.REF DESC , DICT_GP_KONYV.KONYV DESC , "
        "DICT_GP_KONYV.ID;",
        ") AND (DICT_DIAG_BNO.KAPCS='s' )) ORDER BY DICT_GP_KONYV_DIAG.REF DESC , DICT_GP_KONYV.KONYV DESC , "
        "DICT_GP_KONYV.ID;",
        ") AND ((DICT_DIAG_BNO.KAPCS='h') or (DICT_DIAG_BNO.KAPCS='a'))) ORDER BY DICT_GP_KONYV_DIAG.REF DESC , "
        "DICT_GP_KONYV.KONYV DESC , DICT_GP_KONYV.ID;",
    };
    const QString place = QStringLiteral("actGpUpdateExecute > ");
    QString html;
    QSet<qlonglong> listed;
    for (const char *ending : endings) {
        Query rows;
        // A failed pass returns "" with *ok still false, so articlesPage() can tell a failure from
        // a diagnosis without articles.
        if (!open(rows,
                  QStringLiteral("SELECT distinct DICT_GP_KONYV.*, DICT_GP_KONYV_DIAG.REF FROM (DICT_DIAG_BNO INNER "
                                 "JOIN DICT_GP_KONYV_DIAG ON\nDICT_DIAG_BNO.DIAG_CODE = DICT_GP_KONYV_DIAG.DIAG_CODE) "
                                 "INNER JOIN DICT_GP_KONYV ON DICT_GP_KONYV_DIAG.CIKK_ID = DICT_GP_KONYV.ID\n"
                                 "WHERE (((DICT_DIAG_BNO.BNO_KOD)=")
                      + q(code) + QString::fromUtf8(ending),
                  place))
            return {};
        for (; !rows.eof(); rows.next()) {
            const qlonglong id = rows.asInteger(QStringLiteral("ID"));
            if (listed.contains(id))
                continue;
            listed.insert(id);
            // Two more statements run per article: one for the diagnosis names and other names
            // linked to that article in its book (its keywords), and one for its text.
            Query words, text;
            const QString idText = QString::number(id);
            if (!open(words,
                      QStringLiteral("SELECT distinct DICT_DIAG_CODE.* FROM DICT_DIAG_CODE INNER JOIN DICT_GP_KONYV_DIAG "
                                     "ON DICT_DIAG_CODE.DIAG_CODE = DICT_GP_KONYV_DIAG.DIAG_CODE WHERE "
                                     "(((DICT_GP_KONYV_DIAG.KONYV)= ")
                          + q(rows.asString(QStringLiteral("KONYV"))) + QStringLiteral(") AND ((DICT_GP_KONYV_DIAG.CIKK_ID)=")
                          + idText + QStringLiteral("));"),
                      place)
                || !open(text, QStringLiteral("Select TXT from  DICT_GP_KONYV where ID = ") + idText, place))
                return {};
            QStringList keywords;
            for (; !words.eof(); words.next())
                for (const char *field : {"DIAG_NEVE", "EGYEB_NEV"}) {
                    const QString w = words.asString(QString::fromLatin1(field)).trimmed();
                    if (!w.isEmpty() && !keywords.contains(w))
                        keywords << w;
                }
            // The text is highlighted with those keywords, then articleExcerpt() cuts it around
            // the first "<b>" of the result. The link value id + "+bno=" + code is what article()
            // later splits back with splitLinkValue().
            const QString highlighted = highlightWords(text.asString(QStringLiteral("TXT")), keywords);
            html += kt::articleItemHtml(QStringLiteral("gpUpdate16"),
                                        localLinkHref(QStringLiteral("gpUpdate"), idText + QStringLiteral("+bno=") + code),
                                        rows.asString(QStringLiteral("CIM1")), knowledge::articleExcerpt(highlighted));
        }
    }
    *ok = true;
    return html;
}

KnowledgePages::Outcome KnowledgePages::articlesPage(const DiagnosisRow &row)
{
    // A blank hasGpUpdate flag skips every query.
    if (row.hasGpUpdate.trimmed().isEmpty())
        return {Outcome::NothingOfKind, {}};
    bool ok = true;
    const QString items = articleItems(row.code, &ok);
    // ok is false when a statement failed and the diary has the reason; {} is returned rather than
    // a page of partial items.
    if (!ok)
        return {};
    const QString page = finish(kt::pageStart()
                                    + kt::headerHtml(tr("Szakcikkek"),
                                                     tr("A Családorvosi Update 2008 - 2011 között megjelent "
                                                        "kiadványainak szakcikkei"))
                                    + items,
                                QStringLiteral("gpUpdatePage.htm"));
    return {page.isEmpty() ? Outcome::Failed : Outcome::Page, page};
}

QString KnowledgePages::article(const QString &value)
{
    // A value such as "42+bno=I10" gives the id "42" and the code "I10". From the article index
    // the code is empty, so no highlighting follows.
    const knowledge::LinkValue link = knowledge::splitLinkValue(value);
    // Only what digitsOnly() returns enters the statement, unquoted. An empty result stops here
    // with "" before any query.
    const QString id = digitsOnly(link.value);
    if (id.isEmpty())
        return {};
    Query row;
    if (!open(row, QStringLiteral("Select * from DICT_GP_KONYV where ID = ") + id,
              QStringLiteral("gpUpdateArticle.gpUpdateArticle (") + value + QStringLiteral(") >")))
        return {};
    // An unknown id gives "" and writes no page.
    if (row.eof())
        return {};
    // The book code goes through bookName(), e.g. "GPU2011" becomes its update name. Every
    // database field here is escaped except TXT below, which goes in as article markup.
    const QString subtitle = tr("Megjelent: <b>") + htmlEscaped(knowledge::bookName(row.asString(QStringLiteral("KONYV"))))
                             + tr("</b>  válogatta: <b>") + htmlEscaped(row.asString(QStringLiteral("SZERZO")))
                             + QStringLiteral("</b> (") + htmlEscaped(row.asString(QStringLiteral("MUNKAHELY")))
                             + QStringLiteral(")");
    QString html = kt::pageStart()
                   + kt::headerHtml(tr("Szakcikk - ") + htmlEscaped(row.asString(QStringLiteral("CIM1"))), subtitle)
                   + kt::articleBlockHtml(row.asString(QStringLiteral("TXT")) + tr("<br /><br /><b>Szerzők:</b> ")
                                          + htmlEscaped(row.asString(QStringLiteral("FORRAS"))))
                   + kt::pageEnd();
    // Unlike finish(), pageEnd() is already in place here, and images are located before the
    // diagnosis words of kinds w, r and a are highlighted.
    html = applyImageLocator(html);
    if (!link.code.isEmpty())
        html = highlightWords(html, diagnosisWords(link.code, QStringLiteral("wra")));
    return writePage(QStringLiteral("gpUpdateArticle.htm"), collapseDoubles(html, QStringLiteral("file://")));
}

QString KnowledgePages::articleIndex()
{
    Query rows;
    if (!open(rows, QStringLiteral("Select * from DICT_GP_KONYV order by KONYV DESC, ID"), QStringLiteral("gpUpdateFull >")))
        return {};
    QString body = kt::pageStart();
    // The index lists every article, newest book first, with shortExcerpt() of the raw text and a
    // link value whose code part is empty.
    for (; !rows.eof(); rows.next())
        body += kt::articleItemHtml(QStringLiteral("gpUpdate16"),
                                    localLinkHref(QStringLiteral("gpUpdate"),
                                                  rows.asString(QStringLiteral("ID")) + QStringLiteral("+bno=")),
                                    rows.asString(QStringLiteral("CIM1")),
                                    knowledge::shortExcerpt(rows.asString(QStringLiteral("TXT"))));
    return finish(body, QStringLiteral("gpUpdateFull.htm"));
}

// ---- laboratory ----------------------------------------------------------------------------

QString KnowledgePages::laborList(Query &rows)
{
    // A single laboratory test is shown as its full description instead of a one-link list;
    // recordCount() decides which.
    if (rows.recordCount() == 1)
        return kt::articleBlockHtml(rows.asString(QStringLiteral("LEIRAS")));
    QString html;
    for (; !rows.eof(); rows.next())
        html += kt::linkItemHtml(QStringLiteral("labor16"),
                                 localLinkHref(QStringLiteral("labor"), rows.asString(QStringLiteral("ID"))),
                                 rows.asString(QStringLiteral("NEV")));
    return html;
}

KnowledgePages::Outcome KnowledgePages::laborPage(const QString &code)
{
    Query rows;
    // The tests are reached from the BNO code through its diagnosis codes in DICT_DIAG_BNO and
    // their links in DICT_DIAG_LABOR.
    if (!open(rows,
              QStringLiteral("select distinct * from DICT_LABOR where ID in (select distinct LABOR_ID from "
                             "DICT_DIAG_LABOR where DIAG_CODE in (select distinct diag_code from dict_diag_bno where "
                             "bno_kod = ")
                  + q(code) + QStringLiteral("))"),
              QStringLiteral("error.getLabor > ")))
        return {};
    // Unlike the other pages there is no flag to check: an empty result is what makes it
    // NothingOfKind.
    if (rows.eof())
        return {Outcome::NothingOfKind, {}};
    const QString page = finish(kt::pageStart() + laborHeader(false) + laborList(rows), QStringLiteral("laborPage.htm"));
    return {page.isEmpty() ? Outcome::Failed : Outcome::Page, page};
}

QString KnowledgePages::laborTest(const QString &value)
{
    const QString id = digitsOnly(value);
    if (id.isEmpty())
        return {};
    Query row;
    // A missing id still writes laborIdPage.htm, passing empty content to writePage(), and returns
    // that call's result.
    if (!open(row, QStringLiteral("select * from DICT_LABOR where ID = ") + id, QStringLiteral("error.laborPage > ")))
        return {};
    // The program's pages are UTF-8 and say so.
    const QString html = row.eof() ? QString()
                                   : QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                                                    "charset=utf-8\"></head><body>")
                                         + row.asString(QStringLiteral("LEIRAS")) + QStringLiteral("</body></html>");
    return writePage(QStringLiteral("laborIdPage.htm"), html);
}

QString KnowledgePages::laborIndex()
{
    Query rows;
    // With exactly one test in DICT_LABOR, laborList() shows its description instead of a list.
    if (!open(rows, QStringLiteral("select * from DICT_LABOR order by nev"), QStringLiteral("error.getFullLabor > ")))
        return {};
    return finish(kt::pageStart() + laborHeader(true) + laborList(rows), QStringLiteral("laborFull.htm"));
}

// ---- patient information -------------------------------------------------------------------

KnowledgePages::Outcome KnowledgePages::chaptersPage(const DiagnosisRow &row)
{
    if (row.hasMsdArticle.trimmed().isEmpty())
        return {Outcome::NothingOfKind, {}};
    QString body = kt::pageStart() + chapterHeader();
    QSet<QString> listed;
    // Three passes run by link kind, w, r, then a, each keeping only REF above 2. A chapter URL
    // already listed by an earlier pass is skipped, so each chapter appears once.
    for (const char *kind : {"w", "r", "a"}) {
        Query rows;
        if (!open(rows,
                  QStringLiteral("SELECT DISTINCT DICT_MSD.URL, DICT_MSD.TITLE, DICT_MSD_DIAG.REF, DICT_DIAG_BNO.KAPCS\n"
                                 "FROM (DICT_MSD_DIAG INNER JOIN DICT_DIAG_BNO ON DICT_MSD_DIAG.DIAG_CODE = "
                                 "DICT_DIAG_BNO.DIAG_CODE) INNER JOIN DICT_MSD ON DICT_MSD_DIAG.URL = DICT_MSD.URL\n"
                                 "WHERE (((DICT_MSD_DIAG.REF)>2) AND ((DICT_DIAG_BNO.KAPCS)=\"")
                      + QLatin1String(kind) + QStringLiteral("\") AND ((DICT_DIAG_BNO.BNO_KOD)=") + q(row.code)
                      + QStringLiteral("))\nORDER BY DICT_MSD_DIAG.REF DESC , DICT_DIAG_BNO.KAPCS;"),
                  QStringLiteral("actMsdArticleExecute > ")))
            return {};
        for (; !rows.eof(); rows.next()) {
            const QString url = rows.asString(QStringLiteral("URL"));
            if (listed.contains(url))
                continue;
            listed.insert(url);
            // chapter() splits the link value url + "+bno=" + code back apart to find the file and
            // the words to highlight.
            body += kt::linkItemHtml(QStringLiteral("book16"),
                                     localLinkHref(QStringLiteral("msdArticle"), url + QStringLiteral("+bno=") + row.code),
                                     rows.asString(QStringLiteral("TITLE")));
        }
    }
    const QString page = finish(body, QStringLiteral("msdPage.htm"));
    return {page.isEmpty() ? Outcome::Failed : Outcome::Page, page};
}

namespace {

// A chapter file is Windows-1250 text; UTF-8 only when it opens with the
// byte-order mark.
QString chapterText(const QByteArray &bytes)
{
    // The three mark bytes are dropped before decoding so they do not reach the page text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    return decodeCp1250(bytes);
}

} // namespace

QString KnowledgePages::chapter(const QString &value)
{
    // The previous chapter page is deleted first, so an older chapter does not stay at that path
    // if writing fails.
    QFile::remove(pagePath(QStringLiteral("msdArticle.htm")));
    const knowledge::LinkValue link = knowledge::splitLinkValue(value);
    // chapterFile() gives "" for a web base or a name with folder parts. In that case nothing is
    // opened and the notice page below is written instead.
    const QString file = chapterFile(m_folders.patientInfoBase, link.value.trimmed());
    QString html;
    if (QFile f(file); !file.isEmpty() && f.open(QIODevice::ReadOnly))
        html = chapterText(f.readAll());
    // An empty chapter file ends up here too, like a missing one.
    if (html.isEmpty()) {
        // No chapter to read: say so rather than show an empty page.
        html = kt::pageStart()
               + kt::headerHtml(tr("Orvos a családban"), tr("A kért fejezet nem érhető el: %1").arg(htmlEscaped(link.value)))
               + kt::pageEnd();
        html = applyImageLocator(html);
    }
    // The byte-order mark makes the browser read the written UTF-8 whatever
    // charset the chapter's own markup declares.
    writePage(QStringLiteral("msdArticle4Print.htm"), QChar(0xFEFF) + html);
    // The print copy was written before highlighting. Only msdArticle.htm, whose path is returned,
    // has the diagnosis words of kinds w, r and a highlighted.
    if (!link.code.isEmpty())
        html = highlightWords(html, diagnosisWords(link.code, QStringLiteral("wra")));
    return writePage(QStringLiteral("msdArticle.htm"), QChar(0xFEFF) + html);
}

QString KnowledgePages::chapterIndex()
{
    Query rows;
    if (!open(rows, QStringLiteral("SELECT DISTINCT * from DICT_MSD order by TITLE"), QStringLiteral("getMsdFull > ")))
        return {};
    QString body = kt::pageStart() + chapterHeader();
    QSet<QString> listed;
    for (; !rows.eof(); rows.next()) {
        // SELECT DISTINCT * can still yield one URL in several rows when other columns differ;
        // listed keeps the first by title order.
        const QString url = rows.asString(QStringLiteral("URL"));
        if (listed.contains(url))
            continue;
        listed.insert(url);
        // The index links carry an empty code, so chapters opened from here are not highlighted.
        body += kt::linkItemHtml(QStringLiteral("book16"), localLinkHref(QStringLiteral("msdArticle"), url + QStringLiteral("+bno=")),
                                 rows.asString(QStringLiteral("TITLE")));
    }
    return finish(body, QStringLiteral("msdFUll.htm"));
}

} // namespace tavrex
