/*
 * Turns a section document into one HTML page, either whole or for a chosen list of chapters, and
 * supplies the viewer's chapter buttons and small request helpers. Rendering makes two passes over
 * the same text. First spanAt finds each section's tags and renderedSize adds up the exact output
 * length. Then, after a single reserve, appendSection writes each section's heading and table
 * straight from views into the source. A section gives output only when its tags pass spanAt's
 * order checks and it carries a sectionHeader.
 */
#include "clinical/spcdocument.h"

#include <QCoreApplication>

#include <optional>

namespace tavrex {

namespace {

const QLatin1StringView DocumentStart("<SPC ");
const QLatin1StringView DocumentEnd("</SPC>");
const QLatin1StringView SectionStart("<section sectionID=\"");
const QLatin1StringView SectionEnd("</section>");
const QLatin1StringView ContentStart("<htmlContent>");
const QLatin1StringView ContentEnd("</htmlContent>");
const QLatin1StringView HeaderAttribute("sectionHeader=\"");

// Offsets into the document text, valid only while that text stays unchanged; -1 marks a position
// not found.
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
    // indexOf gives -1 when there is no further section start, and that ends the caller's scan.
    if (start < 0)
        return false;
    out.start = start;
    out.end = text.indexOf(SectionEnd, start);
    out.contentStart = text.indexOf(ContentStart, start);
    out.contentEnd = out.contentStart < 0 ? -1 : text.indexOf(ContentEnd, out.contentStart);
    // The section end and the content start must lie after the start tag, and the content end
    // after the content start; a missing tag gives -1 and fails the check.
    return start < out.end && start < out.contentStart && out.contentStart < out.contentEnd;
}

const QLatin1StringView HeadingStart("<H2>");
const QLatin1StringView HeadingEnd("</H2><BR /><BR />\r\n<TABLE><TR><TD style=\"width=30px;\"></TD><TD>");
const QLatin1StringView TableEnd("</TD></TR></TABLE><BR /><BR />\r\n");

// The title of a section's text, or nothing without a sectionHeader.
std::optional<QStringView> titleOf(QStringView sectionText)
{
    const qsizetype at = sectionText.indexOf(HeaderAttribute);
    if (at < 0)
        return std::nullopt;
    // For sectionHeader="4.2 Adagolás" the title is the text up to the next quote, "4.2 Adagolás";
    // without a closing quote it runs to the end of the section text.
    const qsizetype from = at + HeaderAttribute.size();
    const qsizetype quote = sectionText.indexOf(QLatin1Char('"'), from);
    return quote < 0 ? sectionText.sliced(from) : sectionText.sliced(from, quote - from);
}

// The size of a section's rendering, and the rendering appended to out: the
// page is built in place, without copies of the sections on the way (an
// answer may be tens of megabytes).
qsizetype renderedSize(QStringView sectionText, QStringView content)
{
    const std::optional<QStringView> title = titleOf(sectionText);
    // Must count exactly the characters appendSection writes, so the callers' single reserve
    // covers the page; zero for an untitled section matches its empty output.
    return title ? HeadingStart.size() + title->size() + HeadingEnd.size() + content.size() + TableEnd.size() : 0;
}

void appendSection(QString &out, QStringView sectionText, QStringView content)
{
    if (const std::optional<QStringView> title = titleOf(sectionText))
        out.append(HeadingStart).append(*title).append(HeadingEnd).append(content).append(TableEnd);
}

QStringView sectionTextOf(const QString &text, const SectionSpan &s)
{
    return QStringView(text).sliced(s.start, s.end - s.start);
}

QStringView contentOf(const QString &text, const SectionSpan &s)
{
    const qsizetype from = s.contentStart + ContentStart.size();
    return QStringView(text).sliced(from, s.contentEnd - from);
}

const QLatin1StringView PageStart("<html><body>");
const QLatin1StringView PageEnd("</body></html>");

QString tr(const char *text)
{
    return QCoreApplication::translate("TfrmShowSPC", text);
}

} // namespace

const QList<SpcChapterButton> &spcChapterButtons()
{
    // Built on the first call only, and the captions are translated at that moment.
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
    // Only the first '=' splits: "123 = 4.2" gives ("123", "4.2"), while "123" and "123=" both
    // give section "all".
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
    QString out;
    appendSection(out, sectionText, content);
    return out;
}

QString renderSpcDocument(const QString &document, bool *rendered)
{
    if (rendered)
        *rendered = false;
    const qsizetype begin = document.indexOf(DocumentStart);
    // A text without "<SPC " followed later by "</SPC>" comes back untouched, and *rendered stays
    // false.
    if (begin < 0 || document.indexOf(DocumentEnd, begin) < 0)
        return document;
    QList<SectionSpan> spans;
    qsizetype size = PageStart.size() + PageEnd.size();
    qsizetype from = begin;
    SectionSpan s;
    // Sections are taken in document order, and the scan stops at the first section start whose
    // tags fail spanAt, so later sections are not rendered.
    while (spanAt(document, document.indexOf(SectionStart, from), s)) {
        const qsizetype part = renderedSize(sectionTextOf(document, s), contentOf(document, s));
        if (part > 0 && rendered)
            *rendered = true;
        size += part;
        spans.append(s);
        // Searching resumes after this section's "</htmlContent>", so a section tag inside its
        // content is not taken for a new section.
        from = s.contentEnd + ContentEnd.size();
    }
    QString out;
    out.reserve(size);
    out.append(PageStart);
    for (const SectionSpan &span : std::as_const(spans))
        appendSection(out, sectionTextOf(document, span), contentOf(document, span));
    return out.append(PageEnd);
}

QString renderSpcChapters(const QString &document, const QString &sectionList, bool *rendered)
{
    if (sectionList == QLatin1String("all"))
        return renderSpcDocument(document, rendered);
    if (rendered)
        *rendered = false;
    QList<SectionSpan> spans;
    qsizetype size = 0;
    // Chapters come out in list order, not document order. Each id is searched with its closing
    // quote, so "4" does not find "4.2", and only its first occurrence counts.
    for (const QString &id : sectionList.split(QLatin1Char('+'))) {
        SectionSpan s;
        if (spanAt(document, document.indexOf(SectionStart + id + QLatin1Char('"')), s)) {
            size += renderedSize(sectionTextOf(document, s), contentOf(document, s));
            spans.append(s);
        }
    }
    // Zero when no listed chapter was found or none has a title, so the caller keeps its page.
    if (size == 0)
        return {};
    if (rendered)
        *rendered = true;
    // The list follows the first title.
    const QString list = QStringLiteral("<H3> (") + sectionList + QStringLiteral(") </H3>");
    QString out;
    out.reserve(PageStart.size() + size + list.size() + PageEnd.size());
    out.append(PageStart);
    bool listed = false;
    for (const SectionSpan &span : std::as_const(spans)) {
        const qsizetype at = out.size();
        appendSection(out, sectionTextOf(document, span), contentOf(document, span));
        if (!listed && out.size() > at) {
            // The list goes right after the first rendered heading's "</H2>" (5 characters), e.g.
            // "<H2>4.2 Adagolás</H2><H3> (4.2) </H3><BR />…"; the search starts where this
            // section's output begins.
            out.insert(out.indexOf(QLatin1String("</H2>"), at) + 5, list);
            listed = true;
        }
    }
    return out.append(PageEnd);
}

} // namespace tavrex
