// Navigation targets through the local-link and local-form parser, and the
// href of an argument back through URL resolution.
#include "core/locallink.h"
#include "fuzz/fuzzinput.h"

#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = tavrex::fuzz::text(data, size);
    const QUrl base = QUrl::fromLocalFile(QStringLiteral("/tmp/Tavrex/TEMP/page.htm"));

    // The input as a link on a page.
    const QUrl target = base.resolved(QUrl(input));
    const QString targetText = tavrex::navigationTargetText(target);
    if (const auto link = tavrex::localLinkText(targetText))
        tavrex::parseLocalLink(*link);
    if (const auto form = tavrex::localFormText(targetText))
        tavrex::localFormIndex(*form);
    tavrex::localCommandAllowed(target, base, false, {QStringLiteral("/tmp/Tavrex/TEMP/")});
    tavrex::parseLocalLink(input);
    tavrex::localFormIndex(input);

    // The input as an argument: the href brings it back unchanged ('|' and
    // '#' are the parser's own; "." and ".." cannot travel as a segment;
    // control characters do not survive URL handling and never stand in the
    // arguments the pages carry; the target is trimmed before the marker is
    // looked for, so trailing blanks of the argument do not arrive).
    const QString href = tavrex::localLinkHref(QStringLiteral("echo"), input);
    TAVREX_FUZZ_CHECK(!href.contains(QLatin1Char('"')) && !href.contains(QLatin1Char('\'')));
    bool controls = false;
    for (const QChar c : input)
        controls = controls || c.unicode() < 0x20 || c.unicode() == 0x7f;
    if (!controls && !input.contains(QLatin1Char('|')) && !input.contains(QLatin1Char('#'))
        && input != QLatin1String(".") && input != QLatin1String("..")) {
        const auto text = tavrex::localLinkText(tavrex::navigationTargetText(base.resolved(QUrl(href))));
        TAVREX_FUZZ_CHECK(text.has_value());
        const tavrex::LocalLink link = tavrex::parseLocalLink(*text);
        TAVREX_FUZZ_CHECK(link.command == QLatin1String("ECHO"));
        QString expected = input;
        while (!expected.isEmpty() && expected.back().isSpace())
            expected.chop(1);
        TAVREX_FUZZ_CHECK(link.argument == expected);
    }
    return 0;
}
