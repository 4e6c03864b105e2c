/*
 * Turns a template's bands into QTextDocuments and paints them page by page. The constructor
 * resolves each band's variable into RTF, read from a file path or from the text itself. A hidden
 * band or one that fails to read stays null, and a missing body becomes an empty document, so
 * paint can always use m_body. paint sets the device's page layout and lays every document out at
 * the printable width. It splits the body at line boundaries with pageStarts, then draws the title
 * on the first page and, on every page, the body's slice and the footer with its page number.
 */
#include "shell/printing/preparedreport.h"

#include "core/diary.h"
#include "shell/printing/rtfreader.h"

#include <QAbstractTextDocumentLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextLayout>

namespace tavrex {

namespace {

// Title and footer take at most this share of the page each; more is cut.
constexpr qreal kMaxBandShare = 1.0 / 3.0;

bool hidden(const QString &value)
{
    return value.isEmpty() || value == QLatin1String("_");
}

// A zero margin puts document coordinate 0 at the edge of the printable area. The device's metrics
// replace the screen's for layout, and lines wrap at the page width.
void prepareForDevice(QTextDocument *doc, QPagedPaintDevice &device, qreal width)
{
    if (!doc)
        return;
    doc->setDocumentMargin(0);
    doc->documentLayout()->setPaintDevice(&device);
    doc->setTextWidth(width);
}

// Offsets in the body where each page begins, at line boundaries.
QVector<qreal> pageStarts(const QTextDocument &body, qreal firstHeight, qreal otherHeight)
{
    // Page 0 starts at 0 and holds firstHeight. A line that ends below the current page bottom
    // opens a new page at its top, which then holds otherHeight. The `top > starts.last()` test
    // keeps a line taller than a page on the page it starts instead of opening empty pages.
    // Example: with firstHeight 900, otherHeight 1000 and 40-high lines, the line at 880 ends at
    // 920, so page 1 starts at 880 and ends at 1880.
    QVector<qreal> starts{0};
    qreal pageBottom = firstHeight;
    const QAbstractTextDocumentLayout *layout = body.documentLayout();
    for (QTextBlock block = body.begin(); block.isValid(); block = block.next()) {
        const QRectF rect = layout->blockBoundingRect(block);
        const QTextLayout *lines = block.layout();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const qreal top = rect.top() + line.y();
            const qreal bottom = top + line.height();
            if (bottom > pageBottom && top > starts.last()) {
                starts.append(top);
                pageBottom = top + otherHeight;
            }
        }
    }
    return starts;
}

// Draws the stretch [from, from + height) of a document at y. The layout
// draws every line that touches the clip: the clip stays a hair inside the
// stretch so that the lines next to it are not drawn (hidden, but still text
// of a PDF).
void drawPart(QPainter &painter, QTextDocument &doc, qreal y, qreal from, qreal height, qreal width)
{
    // A stretch of at most one pixel draws nothing, which also keeps the shrunk clip from having a
    // negative height.
    constexpr qreal hair = 0.5;
    if (height <= 2 * hair)
        return;
    painter.save();
    // Maps document offset `from` to page position `y`, so the clip rectangle is given in document
    // coordinates.
    painter.translate(0, y - from);
    doc.drawContents(&painter, QRectF(0, from + hair, width, height - 2 * hair));
    painter.restore();
}

} // namespace

PreparedReport::PreparedReport(const ReportTemplate &tmpl, const ReportVariables &variables)
    : m_template(tmpl)
{
    // A band whose variable resolves to nothing readable stays null.
    m_title = bandDocument(tmpl.band(ReportBand::Title), variables, QStringLiteral("frmPrint.header"));
    m_body = bandDocument(tmpl.band(ReportBand::Body), variables, QStringLiteral("frmPrint.content"));
    m_footer = bandDocument(tmpl.band(ReportBand::PageFooter), variables, QStringLiteral("frmPrint.footer"));
    // The page number format is taken only when the footer document exists, so without a footer no
    // number is printed.
    if (const ReportBand *footer = tmpl.band(ReportBand::PageFooter)) {
        if (m_footer) {
            m_pageNumberFormat = footer->pageNumberFormat;
            m_pageNumberAlignment = footer->pageNumberAlignment;
        }
    }
    // An empty document keeps paint from testing the body for null.
    if (!m_body)
        m_body = std::make_unique<QTextDocument>();
}

std::unique_ptr<QTextDocument> PreparedReport::bandDocument(const ReportBand *band, const ReportVariables &variables,
                                                            const QString &diaryPlace)
{
    if (!band)
        return nullptr;
    const QString value = variables.value(band->variable);
    if (hidden(value))
        return nullptr;
    auto doc = std::make_unique<QTextDocument>();
    QString error;
    // A file band's variable holds a path; any other band's variable holds RTF text, turned back
    // into bytes with toLatin1().
    const bool ok = band->fromFile ? readRtfFile(value, *doc, &error) : readRtf(value.toLatin1(), *doc, &error);
    if (!ok) {
        // Only a file band's message names the file; the band is then left out and printing goes
        // on.
        writeDiaryError(diaryPlace, (band->fromFile ? value + QStringLiteral(": ") : QString()) + error
                                        + QStringLiteral("; printed without it"));
        return nullptr;
    }
    return doc;
}

int PreparedReport::paint(QPagedPaintDevice &device)
{
    // Set first, so that the printable rectangle below comes from the template's layout. `mm`
    // converts millimetres into device pixels: at 300 dpi one millimetre is about 11.8 pixels.
    device.setPageLayout(m_template.pageLayout());
    const int dpi = device.logicalDpiY();
    const QRectF area = device.pageLayout().paintRectPixels(dpi);
    const qreal width = area.width();
    const qreal height = area.height();
    const qreal mm = dpi / 25.4;

    prepareForDevice(m_title.get(), device, width);
    prepareForDevice(m_body.get(), device, width);
    prepareForDevice(m_footer.get(), device, width);

    const ReportBand *titleBand = m_template.band(ReportBand::Title);
    const ReportBand *footerBand = m_template.band(ReportBand::PageFooter);
    // Title and footer are each capped at a third of the printable height; the rest is cut by
    // drawPart's clip.
    const qreal titleHeight = m_title ? qMin(m_title->size().height(), height * kMaxBandShare) : 0;
    const qreal titleGap = m_title && titleBand ? titleBand->gapMm * mm : 0;
    QFont numberFont(QStringLiteral("Arial"));
    numberFont.setPointSizeF(8);
    // The number line is only reserved when a format exists; its height is counted in the footer
    // and capped with it.
    const qreal numberHeight = m_pageNumberFormat.isEmpty() ? 0 : QFontMetricsF(numberFont, &device).height();
    const qreal footerHeight = m_footer ? qMin(m_footer->size().height() + numberHeight, height * kMaxBandShare) : 0;
    const qreal footerGap = m_footer && footerBand ? footerBand->gapMm * mm : 0;
    // Example: height 3000, a 400-high title with a 47-pixel gap and a 200-high footer with a
    // 47-pixel gap give a first-page body of 447..2753; later pages use 0..2753.
    const qreal bodyTopFirst = titleHeight + titleGap;
    const qreal bodyBottom = height - footerHeight - footerGap;

    const QVector<qreal> starts = pageStarts(*m_body, bodyBottom - bodyTopFirst, bodyBottom);
    const qreal bodyEnd = m_body->size().height();

    QPainter painter;
    // Returns 0 when painting cannot begin; writePdf reports that as failure.
    if (!painter.begin(&device))
        return 0;
    // At least 1, since `starts` always begins with 0, so an empty body still prints one page.
    const int pages = int(starts.size());
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            device.newPage();
        const qreal top = page == 0 ? bodyTopFirst : 0;
        if (page == 0 && m_title)
            drawPart(painter, *m_title, 0, 0, titleHeight, width);
        const qreal from = starts[page];
        const qreal to = page + 1 < pages ? starts[page + 1] : bodyEnd;
        // The height is limited to the space left on the page, so a line taller than a page is
        // cut.
        drawPart(painter, *m_body, top, from, qMin(to - from, bodyBottom - top), width);
        if (m_footer) {
            const qreal footerTop = height - footerHeight;
            drawPart(painter, *m_footer, footerTop, 0, footerHeight - numberHeight, width);
            if (numberHeight > 0) {
                painter.save();
                painter.setFont(numberFont);
                painter.drawText(QRectF(0, height - numberHeight, width, numberHeight),
                                 int(m_pageNumberAlignment | Qt::AlignVCenter),
                                 m_pageNumberFormat.arg(page + 1).arg(pages));
                painter.restore();
            }
        }
    }
    painter.end();
    // The device may go before the report: lay out for the screen again.
    for (QTextDocument *doc : {m_title.get(), m_body.get(), m_footer.get()}) {
        if (doc)
            doc->documentLayout()->setPaintDevice(nullptr);
    }
    return pages;
}

bool PreparedReport::writePdf(const QString &path, const QString &title)
{
    QPdfWriter writer(path);
    // At 300 dpi, paint's millimetre conversion and the page number font follow this resolution.
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("Tavrex"));
    if (!title.isEmpty())
        writer.setTitle(title);
    // paint returns 0 only when the painter cannot begin on the writer, and otherwise at least 1.
    return paint(writer) > 0;
}

} // namespace tavrex
