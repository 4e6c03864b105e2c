/*
 * Reads an XML report template: a <report> root with <page> elements for size, orientation and
 * millimetre margins, and <band> elements each with a kind, a gap, a <richText> naming a variable
 * and an optional <pageNumber>. Parsing stops at the first error and reports its reason; a
 * template without a body band fails too. defaultReportTemplate builds a title and a footer read
 * from files, with a body between them, in code. loadReportTemplate rejects files above 1 MiB and
 * puts the path before every error.
 */
#include "shell/printing/reporttemplate.h"

#include <QFile>
#include <QXmlStreamReader>

namespace tavrex {

namespace {

constexpr qint64 kMaxTemplateBytes = 1024 * 1024;

// A missing attribute leaves `value` as it was, so the caller's default stays. Only 0..200 mm is
// accepted; "abc" or "250" fails with the name and text in the error.
bool readMm(const QXmlStreamAttributes &a, QLatin1StringView name, qreal &value, QString &error)
{
    if (!a.hasAttribute(name))
        return true;
    bool ok = false;
    const qreal v = a.value(name).toDouble(&ok);
    if (!ok || v < 0 || v > 200) {
        error = QStringLiteral("bad size %1=\"%2\"").arg(name, a.value(name));
        return false;
    }
    value = v;
    return true;
}

bool readPage(const QXmlStreamAttributes &a, ReportTemplate &t, QString &error)
{
    const QString size = a.value(QLatin1String("size")).toString();
    if (!size.isEmpty()) {
        // Sizes are matched without regard to case; an empty size keeps the template's page size.
        static const QList<QPair<QString, QPageSize::PageSizeId>> sizes{
            {QStringLiteral("A4"), QPageSize::A4}, {QStringLiteral("A5"), QPageSize::A5},
            {QStringLiteral("A3"), QPageSize::A3}, {QStringLiteral("Letter"), QPageSize::Letter}};
        bool found = false;
        for (const auto &[name, id] : sizes) {
            if (name.compare(size, Qt::CaseInsensitive) == 0) {
                t.pageSize = QPageSize(id);
                found = true;
            }
        }
        if (!found) {
            error = QStringLiteral("unknown page size \"%1\"").arg(size);
            return false;
        }
    }
    const QString orientation = a.value(QLatin1String("orientation")).toString();
    // An empty value or "portrait" leaves the orientation as it was; only "landscape" changes it.
    if (orientation.compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0)
        t.orientation = QPageLayout::Landscape;
    else if (!orientation.isEmpty() && orientation.compare(QLatin1String("portrait"), Qt::CaseInsensitive) != 0) {
        error = QStringLiteral("unknown orientation \"%1\"").arg(orientation);
        return false;
    }
    // Each side starts from its current margin, and all four are read before any is stored, so one
    // bad side changes none of them.
    qreal l = t.marginsMm.left(), tp = t.marginsMm.top(), r = t.marginsMm.right(), b = t.marginsMm.bottom();
    if (!readMm(a, QLatin1String("left"), l, error) || !readMm(a, QLatin1String("top"), tp, error)
        || !readMm(a, QLatin1String("right"), r, error) || !readMm(a, QLatin1String("bottom"), b, error))
        return false;
    t.marginsMm = QMarginsF(l, tp, r, b);
    return true;
}

// Compared without regard to case, so "PAGEFOOTER" and "pagefooter" are accepted as well.
std::optional<ReportBand::Kind> bandKind(QStringView kind)
{
    if (kind.compare(QLatin1String("title"), Qt::CaseInsensitive) == 0)
        return ReportBand::Title;
    if (kind.compare(QLatin1String("body"), Qt::CaseInsensitive) == 0)
        return ReportBand::Body;
    if (kind.compare(QLatin1String("pageFooter"), Qt::CaseInsensitive) == 0)
        return ReportBand::PageFooter;
    return std::nullopt;
}

// Reads one <band> (the reader stands on its start element).
bool readBand(QXmlStreamReader &xml, ReportTemplate &t, QString &error)
{
    ReportBand band;
    const auto kind = bandKind(xml.attributes().value(QLatin1String("kind")));
    if (!kind) {
        error = QStringLiteral("unknown band kind \"%1\"").arg(xml.attributes().value(QLatin1String("kind")));
        return false;
    }
    band.kind = *kind;
    if (!readMm(xml.attributes(), QLatin1String("gap"), band.gapMm, error))
        return false;
    // Each child is skipped after its attributes are read, so nested content is ignored and the
    // loop ends at the band's end element. A repeated <richText> or <pageNumber> replaces the
    // earlier one.
    while (xml.readNextStartElement()) {
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == u"richText") {
            // The "file" attribute names the variable that holds a file path; "text" names one
            // that holds RTF itself.
            band.fromFile = a.hasAttribute(QLatin1String("file"));
            band.variable = (band.fromFile ? a.value(QLatin1String("file")) : a.value(QLatin1String("text"))).toString();
        } else if (xml.name() == u"pageNumber") {
            band.pageNumberFormat = a.value(QLatin1String("format")).toString();
            const QStringView align = a.value(QLatin1String("align"));
            // A missing or unknown alignment prints the number on the right.
            band.pageNumberAlignment = align == u"left" ? Qt::AlignLeft
                                       : align == u"center" ? Qt::AlignHCenter
                                                            : Qt::AlignRight;
        }
        xml.skipCurrentElement();
    }
    // Also fails when <richText> is absent or has neither attribute.
    if (band.variable.isEmpty()) {
        error = QStringLiteral("a band without a rich-text variable");
        return false;
    }
    // Bands are kept in document order; band() returns the first of a kind, so a later band of the
    // same kind is never used.
    t.bands.append(band);
    return true;
}

} // namespace

QPageLayout ReportTemplate::pageLayout() const
{
    return QPageLayout(pageSize, orientation, marginsMm, QPageLayout::Millimeter);
}

const ReportBand *ReportTemplate::band(ReportBand::Kind kind) const
{
    for (const ReportBand &b : bands) {
        if (b.kind == kind)
            return &b;
    }
    return nullptr;
}

ReportTemplate defaultReportTemplate()
{
    ReportTemplate t;
    ReportBand title;
    title.kind = ReportBand::Title;
    title.variable = QStringLiteral("rtfTitleFn");
    title.fromFile = true;
    title.gapMm = 4;
    ReportBand body;
    body.kind = ReportBand::Body;
    body.variable = QStringLiteral("rtfContent");
    ReportBand footer;
    footer.kind = ReportBand::PageFooter;
    footer.variable = QStringLiteral("rtfFooterFn");
    footer.fromFile = true;
    footer.gapMm = 4;
    t.bands = {title, body, footer};
    return t;
}

std::optional<ReportTemplate> parseReportTemplate(const QByteArray &text, QString *error)
{
    QString reason;
    ReportTemplate t;
    // Only the bands written in the text are kept.
    t.bands.clear();
    QXmlStreamReader xml(text);
    // The first element must be <report>; an XML error there is reported instead of the generic
    // reason.
    if (!xml.readNextStartElement() || xml.name() != u"report") {
        reason = xml.hasError() ? xml.errorString() : QStringLiteral("not a report template");
    } else {
        // Testing `reason` first stops the loop after a failing page or band, while the reader may
        // still stand inside that element. readBand's result is not needed because `reason`
        // carries its error.
        while (reason.isEmpty() && xml.readNextStartElement()) {
            if (xml.name() == u"page") {
                if (readPage(xml.attributes(), t, reason))
                    xml.skipCurrentElement();
            } else if (xml.name() == u"band") {
                readBand(xml, t, reason);
            } else {
                xml.skipCurrentElement();
            }
        }
        // A malformed document is reported only when no earlier reason was set.
        if (reason.isEmpty() && xml.hasError())
            reason = xml.errorString();
        if (reason.isEmpty() && !t.band(ReportBand::Body))
            reason = QStringLiteral("no body band");
    }
    if (!reason.isEmpty()) {
        if (error)
            *error = reason;
        return std::nullopt;
    }
    return t;
}

std::optional<ReportTemplate> loadReportTemplate(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = path + QStringLiteral(": ") + file.errorString();
        return std::nullopt;
    }
    // The size is checked before the file is read, so a large file is never loaded.
    if (file.size() > kMaxTemplateBytes) {
        if (error)
            *error = path + QStringLiteral(": too large");
        return std::nullopt;
    }
    QString reason;
    auto t = parseReportTemplate(file.readAll(), &reason);
    if (!t && error)
        *error = path + QStringLiteral(": ") + reason;
    return t;
}

} // namespace tavrex
