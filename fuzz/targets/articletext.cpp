// Article texts and link values of the knowledge pages through their text
// rules. The first line of the input is a link value and a book code
// (TAB-separated), the rest the article text.
#include "diagnoses/articletext.h"
#include "fuzz/fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = tavrex::fuzz::text(data, size);
    const qsizetype nl = input.indexOf(QLatin1Char('\n'));
    const QString head = nl < 0 ? QString() : input.left(nl);
    const QString text = nl < 0 ? input : input.mid(nl + 1);

    const QString excerpt = tavrex::knowledge::articleExcerpt(text);
    // An excerpt is taken from the text: never longer than it and its dots.
    TAVREX_FUZZ_CHECK(excerpt.size() <= text.size() + 6);
    const QString shortText = tavrex::knowledge::shortExcerpt(text);
    TAVREX_FUZZ_CHECK(shortText.size() <= 203);
    TAVREX_FUZZ_CHECK(text.size() >= 140 || shortText == text);

    const QString link = head.section(QLatin1Char('\t'), 0, 0);
    const tavrex::knowledge::LinkValue v = tavrex::knowledge::splitLinkValue(link);
    TAVREX_FUZZ_CHECK(v.value.size() <= link.size() && v.code.size() <= link.size());
    tavrex::knowledge::bookName(head.section(QLatin1Char('\t'), 1, 1));
    return 0;
}
