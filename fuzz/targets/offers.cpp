// Messages of the offers client through the message parser.
#include "fuzz/fuzzinput.h"
#include "offers/orbalinkmessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace tavrex::orbalink;
    const QString text = tavrex::fuzz::text(data, size);
    const QStringList lines = splitLines(text);
    const ApiMessage message = parseApiMessage(text);
    qsizetype taken = 0;
    for (const ApiBlock &block : message.blocks) {
        taken += 1 + block.lines.size();
        fieldValue(block.lines, block.type);
    }
    // Every line is read at most once.
    TAVREX_FUZZ_CHECK(taken <= lines.size());
    for (const QString &line : lines) {
        keyword(line);
        valueAfterKeyword(line);
    }
    return 0;
}
