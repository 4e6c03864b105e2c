/*
 * Builds the report page from sorted finding lines, writes it with the plain findings into the
 * work folder, and merges TAJ register entries into the page's bold TAJ numbers.
 * patientLogReportHtml escapes each patient number and wraps it in "<b>…</b>", the exact form
 * mergeRegister replaces; registerCandidates lists the same bold texts. The path helpers and
 * messages decide and explain whether the shown page can be processed as a file.
 */
#include "patientlog/patientlogreport.h"

#include "clinical/interactionreport.h"
#include "core/appdirs.h"
#include "core/database.h"
#include "core/pagecommands.h"
#include "core/pagetemplate.h"
#include "core/textutil.h"
#include "patientlog/patientfiles.h"
#include "patientlog/patientloganalysis.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

namespace tavrex {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("PatientLog", text);
}

// Names are cached per call, including an empty name when the query fails or finds no row, so
// INT_LEVEL is read at most once per level.
QString levelName(Database *db, int level, QHash<int, QString> &names)
{
    const auto it = names.constFind(level);
    if (it != names.constEnd())
        return *it;
    Query q(db);
    QString name;
    if (q.open(QStringLiteral("select * from INT_LEVEL where LEVEL_ID = ") + QString::number(level)) && !q.eof())
        name = q.asString(QStringLiteral("LEVEL_TXT"));
    names.insert(level, name);
    return name;
}

QString nbsp5()
{
    return QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;");
}

} // namespace

QString patientLogReportHtml(const QStringList &findings, Database *db)
{
    QHash<int, QString> names;
    QString page = interactiontemplates::pageStart();
    QString previousLevel;
    bool first = true;
    for (const QString &finding : findings) {
        const FindingParts f = splitFinding(finding);
        // A header is written whenever the level text changes, so only sorted findings give each
        // level one header; "003" becomes level 3 for the look-up.
        if (first || f.levelText != previousLevel) {
            page += fillPlaceholders(interactiontemplates::levelHeader(),
                                     {{QStringLiteral("1"), htmlEscaped(levelName(db, f.levelText.toInt(), names))},
                                      {QStringLiteral("2"), QString()}});
        }
        first = false;
        previousLevel = f.levelText;
        // An empty identifier gives a null kind, which takes the default wording.
        const QChar kind = f.identifier.isEmpty() ? QChar() : f.identifier.at(0);
        // The literature string is percent-encoded except '=' and '+', so it stays one link
        // parameter; the escaped patient number is set bold for the later merge.
        const QString text = tr("A paciens") + QLatin1Char(' ') + identifierKindText(kind) + QStringLiteral(": <b>")
                             + htmlEscaped(identifierNumber(f.identifier)) + QStringLiteral("</b><br>")
                             + tr("A kölcsönahtás tudományos leírásához kattintson")
                             + QStringLiteral(" <a href=locallink/intCompoundLiterature/id=")
                             + QString::fromLatin1(QUrl::toPercentEncoding(f.literature, "=+")) + QLatin1Char('>')
                             + tr("ide") + QStringLiteral("</a>");
        page += fillPlaceholders(interactiontemplates::plainItem(),
                                 {{QStringLiteral("title"), f.sentence},
                                  {QStringLiteral("picture"), QStringLiteral("#imageLocator#/interaction.png")},
                                  {QStringLiteral("text"), text}});
    }
    page += interactiontemplates::pageEnd();
    // Image paths are resolved once the whole page is built, replacing every "#imageLocator#".
    return replaceText(page, QStringLiteral("#imageLocator#"), programDir() + QStringLiteral("res"));
}

QString writePatientLogReport(const QString &html, const QStringList &findings, QString *error)
{
    const QString page = pagePath(QLatin1String(patientfiles::reportPage));
    const QString work = pagePath(QLatin1String(patientfiles::workFile));
    // Both work-folder paths are needed; without either nothing is written.
    if (page.isEmpty() || work.isEmpty()) {
        if (error)
            *error = QStringLiteral("no work folder");
        return {};
    }
    // A merged page of an earlier report is removed first, so it cannot outlive the findings it
    // was built from.
    QFile::remove(pagePath(QLatin1String(patientfiles::mergedPage)));
    // The pages hold text of the log: their links run only what the report needs.
    const QStringList commands{QStringLiteral("SHOWSPC"), QStringLiteral("INTCOMPOUNDLITERATURE")};
    setOutsidePageCommands(QLatin1String(patientfiles::reportPage), commands);
    setOutsidePageCommands(QLatin1String(patientfiles::mergedPage), commands);
    // Lines are joined with CRLF and end with one; no findings give an empty file.
    QString text = findings.join(QStringLiteral("\r\n"));
    if (!findings.isEmpty())
        text += QStringLiteral("\r\n");
    // The page is written first; if that fails the findings file is not written and error holds
    // the page's failure.
    if (!writePatientFile(page, html.toUtf8(), error) || !writePatientFile(work, text.toUtf8(), error))
        return {};
    return page;
}

QString registerReplacement(const RegisterEntry &entry)
{
    QString out = QStringLiteral("<b>") + htmlEscaped(entry.taj) + QStringLiteral("</b>");
    if (!entry.name.isEmpty())
        out += nbsp5() + tr("Neve:") + QStringLiteral(" <b>") + htmlEscaped(entry.name) + QStringLiteral("</b>");
    const QString born = entry.birthDateText();
    if (!born.isEmpty())
        out += nbsp5() + tr("Született:") + QStringLiteral(" <b>") + htmlEscaped(born) + QStringLiteral("</b>");
    if (!entry.fileNumber.isEmpty())
        out += nbsp5() + tr("Kartonszám:") + QStringLiteral(" <b>") + htmlEscaped(entry.fileNumber)
               + QStringLiteral("</b>");
    return out;
}

QSet<QString> registerCandidates(const QString &html)
{
    QSet<QString> out;
    const QLatin1String open("<b>"), close("</b>");
    // Each "<b>" pairs with the next "</b>" and the search resumes just after the "<b>":
    // "<b>x<b>y</b>" yields both "x<b>y" and "y".
    for (qsizetype start = html.indexOf(open); start >= 0; start = html.indexOf(open, start + open.size())) {
        const qsizetype end = html.indexOf(close, start + open.size());
        if (end < 0)
            break;
        out.insert(html.mid(start + open.size(), end - start - open.size()));
    }
    return out;
}

QString mergeRegister(const QString &html, const QList<RegisterEntry> &entries)
{
    // One pass over the page: every bold text that is a TAJ number of the
    // register is replaced (a text the merge put in is never searched again).
    QHash<QString, QString> replacements;
    for (const RegisterEntry &e : entries) {
        // Keys are escaped as the report escapes patient numbers, so they match the page text; the
        // first entry of a TAJ wins.
        const QString key = htmlEscaped(e.taj);
        if (!e.taj.isEmpty() && !replacements.contains(key))
            replacements.insert(key, registerReplacement(e));
    }
    if (replacements.isEmpty())
        return html;
    const QLatin1String open("<b>"), close("</b>");
    QString out;
    // Room for a quarter more, as replacements are longer than the numbers.
    out.reserve(html.size() + html.size() / 4);
    qsizetype pos = 0;
    while (true) {
        const qsizetype start = html.indexOf(open, pos);
        if (start < 0)
            break;
        const qsizetype end = html.indexOf(close, start + open.size());
        if (end < 0)
            break;
        const QString inner = html.mid(start + open.size(), end - start - open.size());
        const auto it = replacements.constFind(inner);
        if (it == replacements.constEnd()) {
            // Not a TAJ number: keep the text up to the next "<b>" after this one.
            out += QStringView(html).mid(pos, start + open.size() - pos);
            // Resuming just after "<b>" rather than after "</b>" lets a "<b>" inside an unmatched
            // bold text still be tested.
            pos = start + open.size();
            continue;
        }
        out += QStringView(html).mid(pos, start - pos);
        out += *it;
        pos = end + close.size();
    }
    // Text after the last "<b>", or from an unclosed "<b>", is copied unchanged.
    out += QStringView(html).mid(pos);
    return out;
}

QString localPagePath(const QString &page)
{
    // A file: address becomes its local path, any other scheme gives "", and anything else is
    // taken as a path.
    if (page.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(page).toLocalFile();
    if (page.contains(QLatin1String("://")))
        return {};
    return page;
}

bool isLocalPageFile(const QString &page)
{
    const QString path = localPagePath(page);
    // The page counts as a file only when its path is absolute and names an existing regular file,
    // not a folder.
    return !path.isEmpty() && QFileInfo(path).isAbsolute() && QFileInfo(path).isFile();
}

QString notAFileMessage(const QString &page)
{
    return tr("A művelet nem végezhető el, mert a feldolgozandó adatoknak (") + page
           + tr(") fájlként megnyithatóaknak kell lenniük.");
}

QString emptyRegisterMessage()
{
    return tr("A megadott fájl egyetlen TAJ számhoz sem tartalmaz személyes adatokat.");
}

QString noPrescriptionDataMessage()
{
    return tr("A megadott fájl nem tartalmaz gyógyszerírási adatokat.\rValószínűleg nem a betegforgalmi naplót nyitotta meg.");
}

} // namespace tavrex
