// Jet SQL statements through the translator to SQLite.
#include "core/jetsql.h"
#include "fuzz/fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString statement = tavrex::fuzz::text(data, size);
    const QString once = tavrex::translateJetSql(statement);
    // The kept result of a repeated statement is the same text.
    TAVREX_FUZZ_CHECK(tavrex::translateJetSql(statement) == once);
    tavrex::quotedStr(statement);
    return 0;
}
