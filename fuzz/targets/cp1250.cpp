// Bytes and text through the Windows-1250 codec.
#include "core/cp1250.h"
#include "fuzz/fuzzinput.h"

#include <QList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = tavrex::fuzz::bytes(data, size);
    const QString decoded = tavrex::decodeCp1250(bytes);
    TAVREX_FUZZ_CHECK(decoded.size() == bytes.size());
    // Text that came from Windows-1250 goes back and forth unchanged.
    TAVREX_FUZZ_CHECK(tavrex::decodeCp1250(tavrex::encodeCp1250(decoded)) == decoded);
    for (const QChar c : decoded)
        tavrex::isCp1250Char(c);
    tavrex::decodeUtf8OrCp1250(bytes);
    // Any text encodes to one byte per character (a surrogate pair is one).
    const QString text = tavrex::fuzz::text(data, size);
    TAVREX_FUZZ_CHECK(tavrex::encodeCp1250(text).size() == qsizetype(text.toUcs4().size()));
    return 0;
}
