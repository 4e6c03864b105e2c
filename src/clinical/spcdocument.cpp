#include "clinical/spcdocument.h"

#include <QCoreApplication>

namespace tavrex {

namespace {

const QLatin1StringView DocumentStart("<SPC ");
const QLatin1StringView DocumentEnd("</SPC>");
const QLatin1StringView SectionStart("<section sectionID=\"");
const QLatin1StringView SectionEnd("</section>");
const QLatin1StringView ContentStart("<htmlContent>");
const QLatin1StringView ContentEnd("</htmlContent>");
const QLatin1StringView HeaderAttribute("sectionHeader=\"");

struct SectionSpan {
    qsizetype start = -1;
    qsizetype end = -1;          // of "</section>"
    qsizetype contentStart = -1; // of "<htmlContent>"
    qsizetype contentEnd = -1;   // of "</htmlContent>"
};

// The section whose start tag is at start, with the order checks of the
// format; false when the tags do not follow each other as they must.
bool spanAt(const QString &text, qsizetype start, SectionSpan &out)
{
    if (start < 0)
        return false;
    out.start = start;
    out.end = text.indexOf(SectionEnd, start);
    out.contentStart = text.indexOf(ContentStart, start);
    out.contentEnd = out.contentStart < 0 ? -1 : text.indexOf(ContentEnd, out.contentStart);
    return start < out.end && start < out.contentStart && out.contentStart < out.contentEnd;
}

QString renderSpan(const QString &text, const SectionSpan &s)
{
    const qsizetype from = s.contentStart + ContentStart.size();
    return renderSpcSection(text.mid(s.start, s.end - s.start), text.mid(from, s.contentEnd - from));
}

QString tr(const char *text)
{
    return QCoreApplication::translate("TfrmShowSPC", text);
}

} // namespace

const QList<SpcChapterButton> &spcChapterButtons()
{
    static const QList<SpcChapterButton> buttons = {
        {tr("Összetétel"), QStringLiteral("molecule.bmp"), QStringLiteral("2+6.1"), QStringLiteral("actSpcComposition")},
        {tr("Adagolás {4.2}"), QStringLiteral("rx.bmp"), QStringLiteral("4.2"), QStringLiteral("actSpcDosage")},
        {tr("Javallatok {4.1}"), QStringLiteral("indication.bmp"), QStringLiteral("4.1"), QStringLiteral("actSpcIndications")},
        {tr("Ellenjavallatok {4.3}"), QStringLiteral("contraindication.bmp"), QStringLiteral("4.3"),
         QStringLiteral("actSpcContraindications")},
        {tr("Figyelmeztetések {4.4}"), QStringLiteral("warning.bmp"), QStringLiteral("4.4"), QStringLiteral("actSpcWarnings")},
        {tr("Mellékhatások {4.8}"), QStringLiteral("sideEffect.bmp"), QStringLiteral("4.8"), QStringLiteral("actSpcSideEffects")},
        {tr("Terhesség, szoptatás {4.6}"), QStringLiteral("baby.bmp"), QStringLiteral("4.6"), QStringLiteral("actSpcPregnancy")},
        {tr("Gépek üzemeltetése {4.7}"), QStringLiteral("machine.bmp"), QStringLiteral("4.7"), QStringLiteral("actSpcMachines")},
        {tr("Összes fejezet"), QStringLiteral("fullSpc.bmp"), QStringLiteral("all"), QStringLiteral("actSpcAll")},
    };
    return buttons;
}

QStringList spcChapterButtonLines()
{
    QStringList lines;
    for (const SpcChapterButton &b : spcChapterButtons())
        lines << b.caption + QLatin1Char('|') + b.picture + QLatin1Char('|') + b.actionName;
    return lines;
}

bool isWholeHtmlPage(const QString &code)
{
    return code.left(100).trimmed().toUpper().startsWith(QLatin1String("<HTML>"));
}

SpcRequest parseSpcRequest(const QString &code)
{
    const qsizetype eq = code.indexOf(QLatin1Char('='));
    if (eq < 0)
        return {code.trimmed(), QStringLiteral("all")};
    const QString section = code.mid(eq + 1).trimmed();
    return {code.left(eq).trimmed(), section.isEmpty() ? QStringLiteral("all") : section};
}

QString stripCdataMarkers(const QString &reply)
{
    QString out = reply;
    out.remove(QLatin1String("<![CDATA["));
    out.remove(QLatin1String("]]>"));
    return out;
}

QString renderSpcSection(const QString &sectionText, const QString &content)
{
    const qsizetype at = sectionText.indexOf(HeaderAttribute);
    if (at < 0)
        return {};
    const qsizetype from = at + HeaderAttribute.size();
    const qsizetype quote = sectionText.indexOf(QLatin1Char('"'), from);
    const QString title = quote < 0 ? sectionText.mid(from) : sectionText.mid(from, quote - from);
    return QStringLiteral("<H2>") + title + QStringLiteral("</H2><BR /><BR />\r\n")
           + QStringLiteral("<TABLE><TR><TD style=\"width=30px;\"></TD><TD>") + content
           + QStringLiteral("</TD></TR></TABLE><BR /><BR />\r\n");
}

QString renderSpcDocument(const QString &document, bool *rendered)
{
    if (rendered)
        *rendered = false;
    const qsizetype begin = document.indexOf(DocumentStart);
    if (begin < 0 || document.indexOf(DocumentEnd, begin) < 0)
        return document;
    QString out = QStringLiteral("<html><body>");
    qsizetype from = begin;
    SectionSpan s;
    while (spanAt(document, document.indexOf(SectionStart, from), s)) {
        const QString part = renderSpan(document, s);
        if (!part.isEmpty() && rendered)
            *rendered = true;
        out += part;
        from = s.contentEnd + ContentEnd.size();
    }
    return out + QStringLiteral("</body></html>");
}

QString renderSpcChapters(const QString &document, const QString &sectionList, bool *rendered)
{
    if (sectionList == QLatin1String("all"))
        return renderSpcDocument(document, rendered);
    if (rendered)
        *rendered = false;
    QString body;
    for (const QString &id : sectionList.split(QLatin1Char('+'))) {
        SectionSpan s;
        if (spanAt(document, document.indexOf(SectionStart + id + QLatin1Char('"')), s))
            body += renderSpan(document, s);
    }
    if (body.isEmpty())
        return {};
    if (rendered)
        *rendered = true;
    const qsizetype h2 = body.indexOf(QLatin1String("</H2>"));
    if (h2 >= 0)
        body.insert(h2 + 5, QStringLiteral("<H3> (") + sectionList + QStringLiteral(") </H3>"));
    return QStringLiteral("<html><body>") + body + QStringLiteral("</body></html>");
}

} // namespace tavrex
