// Text helpers on page-sized input: every one should grow linearly with the
// page (see the BigO line of each family), highlightWords included.
#include "core/cp1250.h"
#include "core/htmltext.h"

#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>

using namespace tavrex;

namespace {

// A drug-page-like HTML text of about n characters: table rows with links,
// accented text and entities, many occurrences of the keywords.
QString makePage(qsizetype n)
{
    // Each row mixes entities and accented letters written out directly, so decodeEntities has
    // work to do and the keywords recur in every row.
    const QString row = QStringLiteral(
        "<tr><td class=\"name\"><a href=\"localLink/drug/id=123456789\">Aspirin 500 mg tabletta</a></td>"
        "<td>L&aacute;z &eacute;s f&aacute;jdalom csillap&iacute;t&aacute;s&aacute;ra, ASPIRIN Protect</td>"
        "<td>acetilszalicilsav &amp; C-vitamin; l\u00e1z eset\u00e9n</td></tr>\n");
    QString page = QStringLiteral("<html><body><table>\n");
    // The loop below can overshoot n by at most one row, so this reserve covers all of its appends
    // without reallocating.
    page.reserve(n + row.size());
    // The page ends at the first whole row that reaches n characters, so it is slightly longer
    // than requested.
    while (page.size() < n)
        page += row;
    page += QStringLiteral("</table></body></html>");
    return page;
}

void BM_HighlightWords(benchmark::State &state)
{
    const QString page = makePage(state.range(0));
    const QStringList keywords{QStringLiteral("aspirin"), QStringLiteral("láz"), QStringLiteral("tabletta")};
    for (auto _ : state)
        benchmark::DoNotOptimize(highlightWords(page, keywords));
    // The complexity fit uses the requested size, not page.size(), which is a little larger
    // because of the last row and the closing tags.
    state.SetComplexityN(state.range(0));
    // QString stores UTF-16, so each character counts as two bytes.
    state.SetBytesProcessed(state.iterations() * page.size() * 2);
}
// The multiplier 4 from 1 << 14 to 1 << 22 gives five sizes (16384, 65536, 262144, 1048576 and
// 4194304 characters), which oN fits against a linear curve.
BENCHMARK(BM_HighlightWords)->RangeMultiplier(4)->Range(1 << 14, 1 << 22)->Complexity(benchmark::oN);

void BM_RemoveHighlight(benchmark::State &state)
{
    // The page is highlighted once, outside the timed loop, so each iteration only removes
    // existing markup.
    const QString page = highlightWords(makePage(state.range(0)), {QStringLiteral("aspirin")});
    for (auto _ : state)
        benchmark::DoNotOptimize(removeHighlight(page));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RemoveHighlight)->RangeMultiplier(4)->Range(1 << 14, 1 << 22)->Complexity(benchmark::oN);

void BM_DecodeEntities(benchmark::State &state)
{
    const QString page = makePage(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeEntities(page));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DecodeEntities)->RangeMultiplier(4)->Range(1 << 14, 1 << 22)->Complexity(benchmark::oN);

void BM_EncodeEntities(benchmark::State &state)
{
    // Entities are decoded first, so encodeEntities receives raw accented letters and has to turn
    // them back into entities.
    const QString page = decodeEntities(makePage(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeEntities(page));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_EncodeEntities)->RangeMultiplier(4)->Range(1 << 14, 1 << 22)->Complexity(benchmark::oN);

void BM_StripTags(benchmark::State &state)
{
    const QString page = makePage(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(stripTags(page));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StripTags)->RangeMultiplier(4)->Range(1 << 14, 1 << 22)->Complexity(benchmark::oN);

void BM_CollapseDoubles(benchmark::State &state)
{
    QString text;
    while (text.size() < state.range(0))
        text += QStringLiteral("file://file://file:///opt/tavrex/res/cellBk.png ");
    for (auto _ : state)
        benchmark::DoNotOptimize(collapseDoubles(text, QStringLiteral("file://")));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CollapseDoubles)->RangeMultiplier(4)->Range(1 << 14, 1 << 22)->Complexity(benchmark::oN);

void BM_Cp1250RoundTrip(benchmark::State &state)
{
    // The page is decoded so that accented letters, not entity text, go through the codec in both
    // directions.
    const QString page = decodeEntities(makePage(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(tavrex::decodeCp1250(tavrex::encodeCp1250(page)));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Cp1250RoundTrip)->RangeMultiplier(4)->Range(1 << 14, 1 << 22)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
