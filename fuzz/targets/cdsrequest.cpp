// Hook request bodies of the decision-support service through the request
// reader: size, nesting and shape checks, then the bundles.
#include "cds/cdsrequest.h"
#include "fuzz/fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = tavrex::fuzz::bytes(data, size);
    const bool select = size > 0 && (data[0] & 1);
    const QString hook = select ? QStringLiteral("order-select") : QStringLiteral("order-sign");
    const tavrex::CdsReadResult r = tavrex::readCdsRequest(body, hook);
    TAVREX_FUZZ_CHECK(r.status == 200 || r.status == 400 || r.status == 413);
    if (r.status == 200) {
        TAVREX_FUZZ_CHECK(r.request.hook == hook);
        TAVREX_FUZZ_CHECK(r.request.orders.size() <= 2 * tavrex::cdsMaxOrders);
        TAVREX_FUZZ_CHECK(tavrex::jsonNestingDepth(body, tavrex::cdsMaxDepth) <= tavrex::cdsMaxDepth);
    } else {
        TAVREX_FUZZ_CHECK(!r.error.isEmpty());
    }
    return 0;
}
