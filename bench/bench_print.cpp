// Printing a page: HTML to rich text, the RTF written and read back, and the
// whole report laid out into a PDF, on drug pages of 1 to 5 MB. Each step
// must grow linearly with the page (see the complexity lines).
#include "shell/printing/htmltortf.h"
#include "shell/printing/preparedreport.h"
#include "shell/printing/reporttemplate.h"
#include "shell/printing/rtfreader.h"
#include "shell/printing/rtfwriter.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextDocument>
#include <benchmark/benchmark.h>

using namespace tavrex;

namespace {

constexpr qsizetype kMB = 1024 * 1024;

// A drug page of about `bytes` characters: headings, bold and coloured runs,
// lists, entities (table ones, the database's own and unknown ones), some
// tags the conversion drops, and an unclosed list now and then.
QString drugPage(qsizetype bytes)
{
    QString html = QStringLiteral("<html><head><title>Alkalmazási előírás</title></head><body>");
    html.reserve(bytes + 4096);
    for (int section = 1; html.size() < bytes; ++section) {
        html += QStringLiteral("<h3>%1. Adagolás &eacute;s alkalmaz&aacute;s</h3>\r\n").arg(section);
        html += QStringLiteral("<p><b>Felnőttek:</b> napi 3&times;500&nbsp;mg, ha a GFR &lt; 30 ml/perc, "
                               "<font color=\"#C00000\" size=\"2\">az adag felére csökkentendő</font>. "
                               "&AACUTE;ltal&aacute;ban &#336;rizze meg &#8211; &unknown; &amp; "
                               "<span class=\"x\"><i>dőlt</i> <u>aláhúzott</u></span><br>\r\n");
        html += QStringLiteral("<ul><li>reggel</li><li>este &hellip;</li>");
        if (section % 7 == 0)
            html += QStringLiteral("<ul><li>beágyazott");
        else
            html += QStringLiteral("</ul>");
        html += QStringLiteral("<table><tr><td>Érték</td><td>5 &plusmn; 1</td></tr></table></p>\r\n");
    }
    return html + QStringLiteral("</body></html>");
}

const QString &page(qsizetype mb)
{
    static QHash<qsizetype, QString> pages;
    auto it = pages.find(mb);
    if (it == pages.end())
        it = pages.insert(mb, drugPage(mb * kMB));
    return *it;
}

void BM_ConvertHtml(benchmark::State &state)
{
    const QString &html = page(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(convertHtml(html).runs.size());
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * html.size());
}
BENCHMARK(BM_ConvertHtml)->DenseRange(1, 5, 1)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_HtmlToRtf(benchmark::State &state)
{
    const QString &html = page(state.range(0));
    for (auto _ : state) {
        QTextDocument doc;
        htmlToRtf(html, doc);
        benchmark::DoNotOptimize(doc.characterCount());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * html.size());
}
BENCHMARK(BM_HtmlToRtf)->DenseRange(1, 5, 1)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_WriteAndReadRtf(benchmark::State &state)
{
    QTextDocument doc;
    htmlToRtf(page(state.range(0)), doc);
    for (auto _ : state) {
        const QByteArray rtf = writeRtf(doc);
        QTextDocument back;
        readRtf(rtf, back);
        benchmark::DoNotOptimize(back.characterCount());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WriteAndReadRtf)->DenseRange(1, 5, 2)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// What the user waits for: the page's rich text laid out on A4 into a PDF.
void BM_ReportToPdf(benchmark::State &state)
{
    QTextDocument doc;
    htmlToRtf(page(state.range(0)), doc);
    const ReportVariables vars{{QStringLiteral("rtfContent"), QString::fromLatin1(writeRtf(doc))},
                               {QStringLiteral("rtfTitleFn"), QStringLiteral("_")},
                               {QStringLiteral("rtfFooterFn"), QStringLiteral("_")}};
    QTemporaryDir dir;
    for (auto _ : state) {
        PreparedReport report(defaultReportTemplate(), vars);
        benchmark::DoNotOptimize(report.writePdf(dir.filePath(QStringLiteral("page.pdf"))));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReportToPdf)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity(benchmark::oN);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
