// HTML fragments through the text helpers. The first line of the input gives
// the keywords (blank-separated), the rest is the fragment.
#include "core/htmltext.h"
#include "fuzz/fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = tavrex::fuzz::text(data, size);
    const qsizetype nl = input.indexOf(QLatin1Char('\n'));
    const QStringList keywords = nl < 0 ? QStringList() : input.left(nl).split(QLatin1Char(' '));
    const QString html = nl < 0 ? input : input.mid(nl + 1);

    tavrex::stripTags(html);
    tavrex::decodeEntities(html);
    tavrex::collapseDoubles(html, keywords.value(0));
    tavrex::searchLink(html, keywords.value(0), true);
    // Highlighting is taken back whole where the page held no highlight markup
    // (the keywords are words: search text, not markup).
    const QString marked = tavrex::highlightWords(html, keywords);
    // Each keyword marks each character of the page at most once.
    const qsizetype markup = tavrex::kHighlightOpen.size() + tavrex::kHighlightClose.size();
    TAVREX_FUZZ_CHECK(marked.size() <= html.size() * (1 + markup * keywords.size()));
    bool markupInKeywords = false;
    for (const QString &k : keywords)
        markupInKeywords = markupInKeywords || k.contains(QLatin1Char('<')) || k.contains(QLatin1Char('>'));
    if (!markupInKeywords && !html.contains(QStringLiteral("<b><FONT")) && !html.contains(QStringLiteral("</FONT></b>")))
        TAVREX_FUZZ_CHECK(tavrex::removeHighlight(marked) == html);
    // Letters turned into entities come back.
    if (!html.contains(QLatin1Char('&')))
        TAVREX_FUZZ_CHECK(tavrex::decodeEntities(tavrex::encodeEntities(html)) == html);
    return 0;
}
