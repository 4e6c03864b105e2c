// Bytes on the local message socket through the frame reader, and each frame
// through the texts the main window shows.
#include "core/copydata.h"
#include "core/cp1250.h"
#include "fuzz/fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray stream = tavrex::fuzz::bytes(data, size);
    QByteArrayView rest(stream);
    while (true) {
        const tavrex::CopyDataFrameRead r = tavrex::readCopyDataFrame(rest);
        if (r.status != tavrex::CopyDataFrameRead::Frame)
            break;
        TAVREX_FUZZ_CHECK(r.consumed >= 4 && r.consumed <= rest.size());
        TAVREX_FUZZ_CHECK(r.payload.size() <= tavrex::copyDataMaxFrame);
        const QString text = tavrex::copyDataText(r.payload);
        tavrex::copyDataReplyTo(r.payload);
        // What is shown stays short whatever arrives.
        TAVREX_FUZZ_CHECK(tavrex::arrivedMessage(text).size() < 4 * tavrex::arrivedShownChars);
        rest = rest.sliced(r.consumed);
    }

    // A text sent as a frame arrives as it was sent.
    const QString text = tavrex::decodeCp1250(stream).remove(QChar(0));
    const QByteArray frame = tavrex::copyDataFrame(text, QStringLiteral("reply"));
    const tavrex::CopyDataFrameRead back = tavrex::readCopyDataFrame(frame);
    if (frame.size() - 4 <= tavrex::copyDataMaxFrame) {
        TAVREX_FUZZ_CHECK(back.status == tavrex::CopyDataFrameRead::Frame);
        TAVREX_FUZZ_CHECK(text.isEmpty() || tavrex::copyDataText(back.payload) == text);
        TAVREX_FUZZ_CHECK(tavrex::copyDataReplyTo(back.payload) == QLatin1String("reply"));
    }
    return 0;
}
