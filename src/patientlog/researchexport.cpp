/*
 * Turns a report page's HTML into the research export's tab-separated lines. The page is cut into
 * its table blocks: a block showing cellBk.png sets the current level, and every other block
 * becomes one finding line under that level. exportTableLines() puts the doctor's summary, an
 * empty line and the header before those lines. gradedExportLines() later writes grades into each
 * finding line's first field and may cut the lines to three fields, and exportFileBytes() joins
 * and encodes the result. spreadsheetInstalled() decides between ";" and tab output.
 */
#include "patientlog/researchexport.h"

#include "core/cp1250.h"
#include "core/htmltext.h"
#include "core/textutil.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

namespace tavrex {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("PatientLog", text);
}

// Plain text of a fragment: tags removed, "&nbsp;" as a blank, the entities
// the pages write turned back into their characters.
QString plainText(const QString &html)
{
    // "&amp;" is replaced last so that a written "&amp;lt;" ends as the text "&lt;" and not as
    // "<".
    QString s = stripTags(html);
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&#39;"), QLatin1String("'"));
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

QString levelNameOf(const QString &block)
{
    // The level name is the heading block's whole text joined into one trimmed line.
    QString s = plainText(block);
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    return s.trimmed();
}

QString findingLine(const QString &level, const QString &block)
{
    QString s = block;
    // Both bold tags become "|", so splitting alternates plain and bold pieces. For example,
    // "x<b>A</b>y" gives the pieces "x", "A" and "y".
    s.replace(QLatin1String("<b>"), QLatin1String("|"), Qt::CaseInsensitive);
    s.replace(QLatin1String("</b>"), QLatin1String("|"), Qt::CaseInsensitive);
    s.replace(QLatin1Char('\r'), QLatin1Char('\t'));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Tags go piece by piece, so that text never runs across a "|".
    QStringList pieces = s.split(QLatin1Char('|'));
    for (QString &p : pieces)
        p = plainText(p);
    // Padding to 16 pieces lets the fixed indexes below read empty strings on a short block.
    while (pieces.size() < 16)
        pieces << QString();
    QString sentence;
    // Pieces 1 to 5 make the sentence, with a blank only between two non-empty neighbours. For
    // example, "A", "B", "" gives "A B", and simplified() later collapses any runs of whitespace.
    for (int i = 1; i <= 5; ++i)
        sentence += pieces[i] + (i < 5 && !pieces[i].isEmpty() && !pieces[i + 1].isEmpty() ? QStringLiteral(" ") : QString());
    // The personal data follow their labels; a part the register left out
    // leaves its field empty instead of moving the next one into it.
    const QString number = pieces[7];
    QString name, born, fileNumber;
    // From piece 8 on, pieces pair as label then value. A label matching none of the three is
    // skipped, and a repeated label overwrites the earlier value.
    for (int i = 8; i + 1 < pieces.size(); i += 2) {
        const QString label = pieces[i];
        if (label.contains(tr("Neve:")))
            name = pieces[i + 1];
        else if (label.contains(tr("Született:")))
            born = pieces[i + 1];
        else if (label.contains(tr("Kartonszám:")))
            fileNumber = pieces[i + 1];
    }
    const QChar tab = QLatin1Char('\t');
    // The line has nine fields: a blank grade " ", level, sentence, number, name, birth date, file
    // number and two empty fields.
    return QStringLiteral(" \t") + level.trimmed() + tab + sentence.simplified() + tab + number.trimmed() + tab
           + name.trimmed() + tab + born.trimmed() + tab + fileNumber.trimmed() + tab + tab;
}

} // namespace

QStringList exportCounties()
{
    return {tr("Bács-Kiskun megye"),  tr("Baranya megye"),          tr("Békés megye"),
            tr("Borsod-Abaúj-Zemplén megye"), tr("Budapest"),       tr("Csongrád megye"),
            tr("Fejér megye"),        tr("Győr-Moson-Sopron megye"), tr("Hajdú-Bihar megye"),
            tr("Heves megye"),        tr("Jász-Nagykun-Szolnok megye"), tr("Komárom-Esztergom megye"),
            tr("Nógrád megye"),       tr("Pest megye"),             tr("Somogy megye"),
            tr("Szabolcs-Szatmár-Bereg megye"), tr("Tolna megye"),  tr("Vas megye"),
            tr("Veszprém megye"),     tr("Zala megye")};
}

QStringList exportGenders()
{
    return {tr("Nő"), tr("Férfi")};
}

QString exportHeaderLine()
{
    return tr("Osztályozza (1-5) a kölcsönhatást\tA kölcsönhatás veszélyessége\tA kölcsönhatásban álló "
              "gyógyszerek\tTAJ szám\tA paciens neve\tSzületési év\tKartonszám");
}

QString exportLetterText()
{
    return tr(
        "Tisztelt Doktor Úr / Doktornő!\n\n"
        "A program kölcsönhatás-adatait a gyógyszerek alkalmazási előírásaiból és a nemzetközi "
        "szakirodalomból dolgoztuk fel, elsősorban a Martindale, a Rote Liste, a PDR és a Metabolic "
        "Drug Interactions alapján. Az adatbázis hatóanyag szinten több mint 70 000 kölcsönhatást ismer.\n\n"
        "Kérjük, a következő táblázatban osztályozza 1-től 5-ig a felsorolt kölcsönhatásokat aszerint, "
        "mennyire volt hasznos a figyelmeztetés:\n"
        "5 - nagyon hasznos: a kölcsönhatás elkerülte a figyelmét, a rendelés megváltozhat;\n"
        "4 - hasznos: ismert volt, de alábecsülte;\n"
        "3 - nem hasznos: az adott körülmények között ártalmatlan, vagy mérlegelve ez a legjobb választás;\n"
        "2 - inkább haszontalan: a program túlértékeli;\n"
        "1 - nagyon haszontalan: a kölcsönhatás nem létezik vagy értelmetlen.\n\n"
        "A kitöltött táblázatot személyes adatok nélkül, névtelenül küldje el a következő címre: "
        "kutatas@tavrex.invalid\n\n"
        "Köszönjük a segítségét!");
}

QStringList exportFindingLines(const QString &pageHtml)
{
    QStringList lines;
    QString level;
    const QLatin1String open("<table "), close("</table>");
    qsizetype pos = 1;
    while (true) {
        const qsizetype start = pageHtml.indexOf(open, pos, Qt::CaseInsensitive);
        if (start < 0)
            break;
        // A table with no closing tag ends the scan, and that block is dropped.
        const qsizetype end = pageHtml.indexOf(close, start, Qt::CaseInsensitive);
        if (end < 0)
            break;
        const QString block = pageHtml.mid(start, end - start);
        pos = end + close.size();
        // A finding that comes before any heading block gets an empty level.
        if (block.contains(QLatin1String("cellBk.png"), Qt::CaseInsensitive))
            level = levelNameOf(block);
        else
            lines << findingLine(level, block);
    }
    return lines;
}

QStringList exportTableLines(const ExportSummary &s, const QString &pageHtml)
{
    QStringList lines;
    // Five summary lines, an empty line and the header make exactly exportHeadLines (7) lines
    // before the first finding.
    lines << tr("Megye: ") + QLatin1Char('\t') + s.county << tr("Az orvos születési éve: ") + QLatin1Char('\t') + QString::number(s.birthYear)
          << tr("Az orvos neme: ") + QLatin1Char('\t') + s.gender
          << tr("Betegnyilvántartó szoftver: ") + QLatin1Char('\t') + s.software
          << tr("Megvizsgált gyógyszerírások száma: ") + QLatin1Char('\t') + QString::number(s.patients) << QString()
          << exportHeaderLine();
    lines << exportFindingLines(pageHtml);
    return lines;
}

QStringList gradedExportLines(const QStringList &table, const QStringList &grades, const QString &defaultGrade,
                              ExportContent content)
{
    QStringList out = table;
    const auto firstThree = [](const QString &line) {
        const QStringList f = line.split(QLatin1Char('\t'));
        QString s;
        for (int i = 0; i < 3; ++i)
            s += f.value(i) + QLatin1Char('\t');
        return s;
    };
    for (int i = exportHeadLines; i < out.size(); ++i) {
        QStringList fields = out[i].split(QLatin1Char('\t'));
        const QString grade = grades.value(i - exportHeadLines);
        // split() yields at least one field, so fields[0] exists even on an empty line.
        fields[0] = grade.trimmed().isEmpty() ? defaultGrade : grade;
        out[i] = fields.join(QLatin1Char('\t'));
    }
    // Starting one line earlier includes the header. Each line from there keeps its first three
    // fields with a trailing tab, for example "5\tlevel\tsentence\t", dropping the identifier,
    // name, birth date and file number. The summary lines stay whole.
    if (content == ExportContent::Interactions)
        for (int i = exportHeadLines - 1; i < out.size(); ++i)
            out[i] = firstThree(out[i]);
    return out;
}

bool desktopHandlerFor(const QStringList &mimeTypes, const QStringList &applicationDirs)
{
    QStringList files;
    // Given folders replace the standard applications folders and also leave out the user's
    // configuration mimeapps.list.
    const QStringList dirs = applicationDirs.isEmpty()
                                 ? QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)
                                 : applicationDirs;
    for (const QString &dir : dirs)
        files << dir + QStringLiteral("/mimeinfo.cache") << dir + QStringLiteral("/mimeapps.list");
    if (applicationDirs.isEmpty())
        for (const QString &dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
            files << dir + QStringLiteral("/mimeapps.list");
    // The desktop's MIME data: "type=program.desktop;..." lines.
    for (const QString &name : files) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            const qsizetype eq = line.indexOf('=');
            // A line counts only with a non-empty key before "=" and something after it, and the
            // key must equal one of the MIME types whole.
            if (eq > 0 && eq + 1 < line.size() && mimeTypes.contains(QString::fromUtf8(line.left(eq))))
                return true;
        }
    }
    return false;
}

bool spreadsheetInstalled(const QStringList &applicationDirs)
{
    // The executables are searched on the path only when no folders are given.
    if (applicationDirs.isEmpty())
        for (const char *name : {"localc", "libreoffice", "soffice", "gnumeric"})
            if (!QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty())
                return true;
    return desktopHandlerFor({QStringLiteral("text/csv")}, applicationDirs);
}

QByteArray exportFileBytes(const QStringList &lines, ExportFormat format)
{
    // Every line, the last one too, ends in CR LF. For Csv, every tab becomes ";".
    QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    if (format == ExportFormat::Csv)
        text.replace(QLatin1Char('\t'), QLatin1Char(';'));
    return encodeCp1250(text);
}

} // namespace tavrex
