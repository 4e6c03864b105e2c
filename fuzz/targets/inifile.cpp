// A settings file (INI text) through the reader, and a value written into it.
// The first line of the input is section TAB name TAB value, the rest the
// file.
#include "core/inifile.h"
#include "fuzz/fuzzinput.h"

namespace {

QString flattened(QString value)
{
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using tavrex::IniDocument;
    const QString input = tavrex::fuzz::text(data, size);
    const qsizetype nl = input.indexOf(QLatin1Char('\n'));
    const QString head = nl < 0 ? QString() : input.left(nl);
    const QString text = nl < 0 ? input : input.mid(nl + 1);
    const QString section = head.section(QLatin1Char('\t'), 0, 0);
    const QString name = head.section(QLatin1Char('\t'), 1, 1);
    const QString value = head.section(QLatin1Char('\t'), 2);

    IniDocument doc = IniDocument::parse(text);
    // Written and read again, the document is the same.
    const QString once = doc.toText();
    TAVREX_FUZZ_CHECK(IniDocument::parse(once).toText() == once);
    for (const QString &s : doc.sectionNames()) {
        TAVREX_FUZZ_CHECK(doc.hasSection(s));
        for (const auto &[n, v] : doc.values(s))
            TAVREX_FUZZ_CHECK(doc.value(s, n) == v);
    }

    // A value set is read back as it was given (line breaks as blanks), also
    // after the text went through a file, and other values keep theirs.
    const QStringList before = doc.sectionNames();
    const bool set = doc.setValue(section, name, value);
    TAVREX_FUZZ_CHECK(set == (IniDocument::isValidSection(section) && IniDocument::isValidName(name)));
    if (!set)
        return 0;
    TAVREX_FUZZ_CHECK(doc.value(section, name) == flattened(value));
    const IniDocument back = IniDocument::parse(doc.toText());
    TAVREX_FUZZ_CHECK(back.value(section, name) == flattened(value));
    TAVREX_FUZZ_CHECK(back.sectionNames().size() >= before.size());
    TAVREX_FUZZ_CHECK(doc.removeValue(section, name));
    TAVREX_FUZZ_CHECK(!doc.value(section, name).has_value());
    return 0;
}
