// An SPC service answer (section document and chapter markup) through the
// document model: request parsing, CDATA removal and the renderings of the
// whole document and of chapter lists. The first line of the input is the
// chapter list, the rest the answer.
#include "clinical/spcdocument.h"
#include "fuzz/fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = tavrex::fuzz::text(data, size);
    const qsizetype nl = input.indexOf(QLatin1Char('\n'));
    const QString chapters = nl < 0 ? QStringLiteral("all") : input.left(nl);
    const QString answer = nl < 0 ? input : input.mid(nl + 1);

    const tavrex::SpcRequest request = tavrex::parseSpcRequest(chapters);
    TAVREX_FUZZ_CHECK(!request.section.isEmpty());
    tavrex::isWholeHtmlPage(answer);

    const QString plain = tavrex::stripCdataMarkers(answer);
    TAVREX_FUZZ_CHECK(plain.size() <= answer.size());

    bool rendered = false;
    const QString page = tavrex::renderSpcDocument(plain, &rendered);
    // A text that is not a section document stays as it is.
    if (!plain.contains(QStringLiteral("<SPC "), Qt::CaseInsensitive))
        TAVREX_FUZZ_CHECK(page == plain && !rendered);
    bool some = false;
    const QString part = tavrex::renderSpcChapters(plain, chapters, &some);
    TAVREX_FUZZ_CHECK(!some || !part.isEmpty());
    bool all = false;
    tavrex::renderSpcChapters(plain, QStringLiteral("all"), &all);
    for (const QString &line : tavrex::spcChapterButtonLines())
        TAVREX_FUZZ_CHECK(line.count(QLatin1Char('|')) == 2);
    return 0;
}
