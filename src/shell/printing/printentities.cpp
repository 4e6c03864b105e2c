/*
 * Builds, once, the map from entity text to its replacement. Three groups are inserted in order:
 * the Latin-1 names of kLatin1, then the fixed list, then two-digit-padded numeric references.
 * Since QHash::insert replaces an existing key, a fixed entry overrides what the Latin-1 pass put
 * for the same name, as for "nbsp", "cent" or "ETH". The table is a function-local static, built
 * on the first call of printEntityTable; C++ makes that initialization happen once, even with
 * concurrent callers.
 */
#include "shell/printing/printentities.h"

#include "core/cp1250.h"
#include "core/htmltext.h"

namespace tavrex {

namespace {

struct Latin1Entity {
    const char *name;
    char16_t code;
};

// The named entities of U+00A0..U+00FF, in code order.
constexpr Latin1Entity kLatin1[] = {
    {"nbsp", 0xA0},   {"iexcl", 0xA1},  {"cent", 0xA2},   {"pound", 0xA3},  {"curren", 0xA4},
    {"yen", 0xA5},    {"brvbar", 0xA6}, {"sect", 0xA7},   {"uml", 0xA8},    {"copy", 0xA9},
    {"ordf", 0xAA},   {"laquo", 0xAB},  {"not", 0xAC},    {"shy", 0xAD},    {"reg", 0xAE},
    {"macr", 0xAF},   {"deg", 0xB0},    {"plusmn", 0xB1}, {"sup2", 0xB2},   {"sup3", 0xB3},
    {"acute", 0xB4},  {"micro", 0xB5},  {"para", 0xB6},   {"middot", 0xB7}, {"cedil", 0xB8},
    {"sup1", 0xB9},   {"ordm", 0xBA},   {"raquo", 0xBB},  {"frac14", 0xBC}, {"frac12", 0xBD},
    {"frac34", 0xBE}, {"iquest", 0xBF}, {"Agrave", 0xC0}, {"Aacute", 0xC1}, {"Acirc", 0xC2},
    {"Atilde", 0xC3}, {"Auml", 0xC4},   {"Aring", 0xC5},  {"AElig", 0xC6},  {"Ccedil", 0xC7},
    {"Egrave", 0xC8}, {"Eacute", 0xC9}, {"Ecirc", 0xCA},  {"Euml", 0xCB},   {"Igrave", 0xCC},
    {"Iacute", 0xCD}, {"Icirc", 0xCE},  {"Iuml", 0xCF},   {"ETH", 0xD0},    {"Ntilde", 0xD1},
    {"Ograve", 0xD2}, {"Oacute", 0xD3}, {"Ocirc", 0xD4},  {"Otilde", 0xD5}, {"Ouml", 0xD6},
    {"times", 0xD7},  {"Oslash", 0xD8}, {"Ugrave", 0xD9}, {"Uacute", 0xDA}, {"Ucirc", 0xDB},
    {"Uuml", 0xDC},   {"Yacute", 0xDD}, {"THORN", 0xDE},  {"szlig", 0xDF},  {"agrave", 0xE0},
    {"aacute", 0xE1}, {"acirc", 0xE2},  {"atilde", 0xE3}, {"auml", 0xE4},   {"aring", 0xE5},
    {"aelig", 0xE6},  {"ccedil", 0xE7}, {"egrave", 0xE8}, {"eacute", 0xE9}, {"ecirc", 0xEA},
    {"euml", 0xEB},   {"igrave", 0xEC}, {"iacute", 0xED}, {"icirc", 0xEE},  {"iuml", 0xEF},
    {"eth", 0xF0},    {"ntilde", 0xF1}, {"ograve", 0xF2}, {"oacute", 0xF3}, {"ocirc", 0xF4},
    {"otilde", 0xF5}, {"ouml", 0xF6},   {"divide", 0xF7}, {"oslash", 0xF8}, {"ugrave", 0xF9},
    {"uacute", 0xFA}, {"ucirc", 0xFB},  {"uuml", 0xFC},   {"yacute", 0xFD}, {"thorn", 0xFE},
    {"yuml", 0xFF},
};

// From 0xC0 on, every code except the multiplication and division signs is a letter.
bool isLatin1Letter(char16_t code)
{
    return code >= 0xC0 && code != 0xD7 && code != 0xF7;
}

QHash<QString, QString> buildTable()
{
    QHash<QString, QString> t;
    // A later insert under the same key replaces the earlier text; the order of the groups below
    // relies on this.
    auto add = [&t](const QString &entity, const QString &text) { t.insert(entity, text); };
    auto named = [](const char *name) { return QLatin1Char('&') + QLatin1String(name) + QLatin1Char(';'); };

    // Latin-1: the character itself where the code page has it; letters it
    // lacks become their plain base letter, like every other entity decoding
    // of the program.
    for (const Latin1Entity &e : kLatin1) {
        const QString entity = named(e.name);
        // Letters always get the text of the program's own entity decoding. Signs are added only
        // when the code page has them, so a sign it lacks gets an entry only if the fixed list
        // names it.
        if (isLatin1Letter(e.code))
            add(entity, decodeEntities(entity));
        else if (isCp1250Char(QChar(e.code)))
            add(entity, QString(QChar(e.code)));
    }
    // Latin-1 signs the code page lacks, and the few replaced on purpose.
    const struct {
        const char *name;
        const char16_t *text;
    } fixed[] = {
        {"nbsp", u" "},   {"iexcl", u"!"},  {"cent", u"c"},    {"pound", u"L"},   {"yen", u"Y"},
        {"ordf", u"a"},   {"ordm", u"o"},   {"sup1", u"1"},    {"sup2", u"2"},    {"sup3", u"3"},
        {"frac14", u"1"}, {"frac12", u"1"}, {"frac34", u"3"},  {"macr", u"\u2014"}, {"iquest", u"?"},
        {"ETH", u"?"},    {"THORN", u"?"},  {"eth", u"?"},     {"thorn", u"?"},
        // Old names of two Latin-1 signs.
        {"brkbar", u"\u00A6"}, {"hibar", u"\u2014"},
        // Typography.
        {"lsquo", u"\u2018"}, {"rsquo", u"\u2019"}, {"sbquo", u"\u201A"}, {"ldquo", u"\u201C"},
        {"rdquo", u"\u201D"}, {"bdquo", u"\u201E"}, {"lsaquo", u"\u2039"}, {"rsaquo", u"\u203A"},
        {"ndash", u"\u2013"}, {"mdash", u"\u2014"}, {"trade", u"\u2122"}, {"bull", u"\u2022"},
        {"hellip", u"\u2026"}, {"dagger", u"\u2020"}, {"permil", u"\u2030"},
        {"amp", u"&"},        {"quot", u"\u201C"},  {"lt", u"@#L"},      {"gt", u"@#G"},
        // Symbols outside the code page.
        {"spades", u"\u00A6"}, {"clubs", u"\u00A6"}, {"hearts", u"\u00A6"}, {"diams", u"\u00A6"},
        {"oline", u"?"},      {"frasl", u"/"},      {"larr", u"\u2039"},  {"rarr", u"\u203A"},
        {"uarr", u"^"},       {"darr", u"\u02C7"},
    };
    // Inserted after the Latin-1 pass so that these replace its entries for the same names.
    for (const auto &f : fixed)
        add(named(f.name), QString::fromUtf16(f.text));

    // Numeric references of punctuation.
    const struct {
        int code;
        const char16_t *text;
    } numeric[] = {
        {9, u"\t"},  {10, u"\n"}, {32, u" "},  {33, u"!"},  {35, u"#"},  {36, u"$"},  {37, u"%"},
        {39, u"\u2018"}, {40, u"("}, {41, u")"}, {42, u"*"}, {43, u"+"}, {44, u","}, {45, u"-"},
        {46, u"."},  {58, u":"},  {59, u";"},  {61, u"@#E"}, {63, u"?"}, {64, u"@"},  {91, u"["},
        {92, u"\\"}, {93, u"]"},  {95, u"_"},  {96, u"`"},  {123, u"{"}, {124, u"|"}, {125, u"}"},
        {126, u"~"},
    };
    for (const auto &n : numeric)
        add(QStringLiteral("&#%1;").arg(n.code, 2, 10, QLatin1Char('0')), QString::fromUtf16(n.text));
    return t;
}

} // namespace

const QHash<QString, QString> &printEntityTable()
{
    // Every caller shares this one table.
    static const QHash<QString, QString> table = buildTable();
    return table;
}

} // namespace tavrex
