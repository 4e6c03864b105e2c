// RTF (print headers, footers and page text) through the reader; what it
// reads is written out and read back the same.
#include "fuzz/fuzzinput.h"
#include "shell/printing/rtfreader.h"
#include "shell/printing/rtfwriter.h"

#include <QGuiApplication>
#include <QTextDocument>

namespace {

// The text as the writer writes it: without control characters (but tab and
// line break) and without the place holders of pictures.
QString written(QString text)
{
    text.removeIf([](QChar c) {
        return (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n')) || c.unicode() == 0xFFFC;
    });
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Fonts and pictures need the application object (offscreen platform).
    static int argc = 1;
    static char name[] = "fuzz_rtf";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);

    const QByteArray rtf = tavrex::fuzz::bytes(data, size);
    QTextDocument doc;
    QString error;
    const bool ok = tavrex::readRtf(rtf, doc, &error);
    // A refused input says why and leaves nothing behind.
    if (!ok) {
        TAVREX_FUZZ_CHECK(!error.isEmpty());
        TAVREX_FUZZ_CHECK(doc.isEmpty());
        return 0;
    }
    // Our own writer's output is always read, to the same text.
    const QByteArray again = tavrex::writeRtf(doc);
    QTextDocument back;
    QString backError;
    TAVREX_FUZZ_CHECK(tavrex::readRtf(again, back, &backError));
    TAVREX_FUZZ_CHECK(written(back.toPlainText()) == written(doc.toPlainText()));
    return 0;
}
