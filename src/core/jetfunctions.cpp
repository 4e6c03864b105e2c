/*
 * Installs Jet-style SQL functions and a case-insensitive collation on an SQLite connection, and
 * offers the same comparison, LIKE and folding to C++ callers. Most functions work directly on the
 * UTF-8 bytes SQLite hands over: they decode code points with nextUtf8CodePoint and case-fold each
 * one with fold(). The collation, like(), jet_fold() and jetLikeAsGlob() all share that one fold,
 * so a GLOB over stored folded keys agrees with like(). LIKE patterns are folded, compiled into
 * PatternItem lists, cached per statement through SQLite auxdata, and matched by a backtracking
 * matcher. Per-thread buffers are reused between calls, and results go to SQLite as transient
 * copies.
 */
#include "core/jetfunctions.h"

#include "core/sqliteapi.h"
#include "core/textutil.h"
#include "core/utf8codepoints.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace tavrex {

// ---------------------------------------------------------------------------
// Case folding on UTF-8
// ---------------------------------------------------------------------------

namespace {

inline char32_t nextCodePoint(const unsigned char *&p, const unsigned char *end)
{
    return nextUtf8CodePoint(p, end);
}

// ASCII letters are shifted by hand so the common case never calls into Qt. Everything else uses
// Unicode simple case folding, which maps one code point to one.
inline char32_t fold(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

// Letter without its accents, for the first level of the sort order.
struct BaseTable {
    // Indexed by an already folded code point below 0x250. Each entry is that character with its
    // canonical decompositions stripped. An entry below 0x80 is the character itself.
    std::array<char32_t, 0x250> base{};
    BaseTable()
    {
        for (char32_t c = 0; c < base.size(); ++c) {
            char32_t b = c;
            // Follows the first character of each canonical decomposition, at most four levels
            // deep, until an ASCII character is reached. For example, U+00E1 'á' decomposes to 'a'
            // plus a combining acute, so its base is 'a'. Compatibility and other non-canonical
            // decompositions stop the walk and keep the character.
            for (int guard = 0; guard < 4 && b >= 0x80; ++guard) {
                if (QChar::decompositionTag(b) != QChar::Canonical)
                    break;
                const QString d = QChar::decomposition(b);
                if (d.isEmpty())
                    break;
                b = d.at(0).unicode();
            }
            base[c] = b;
        }
    }
};

inline char32_t baseLetter(char32_t folded)
{
    // Built once, on first use; C++ guarantees that static initialisation is thread-safe.
    static const BaseTable table;
    return folded < table.base.size() ? table.base[folded] : folded;
}

// Two-level comparison. The first difference in base letters decides the order. Otherwise, the
// first accent difference decides, but only when both texts have the same length. Example: 'ábra'
// vs 'abc' sets secondary to 1 at 'á'/'a', then 'r' > 'c' returns 1. 'ábra' vs 'acél' returns -1
// at 'b' < 'c'.
int compareUtf8(const unsigned char *a, const unsigned char *ae, const unsigned char *b,
                const unsigned char *be)
{
    int secondary = 0;
    while (a < ae && b < be) {
        // Fast path for two ASCII bytes: their folded values are their base letters, so a
        // difference can be returned at once without going through the table.
        if (*a < 0x80 && *b < 0x80) {
            const char32_t x = fold(*a++), y = fold(*b++);
            if (x != y)
                return x < y ? -1 : 1;
            continue;
        }
        const char32_t x = fold(nextCodePoint(a, ae));
        const char32_t y = fold(nextCodePoint(b, be));
        if (x == y)
            continue;
        // Equal base letters with different folded values means only the accent differs. That
        // difference is recorded once, at its first occurrence, and is used only if nothing at the
        // base level differs.
        const char32_t bx = baseLetter(x), by = baseLetter(y);
        if (bx != by)
            return bx < by ? -1 : 1;
        if (!secondary)
            secondary = x < y ? -1 : 1;
    }
    // A text that is a prefix of the other sorts first at the base level, whatever accent
    // difference was seen before.
    if (a < ae)
        return 1;
    if (b < be)
        return -1;
    return secondary;
}

// Signature of an SQLite collation callback. The user-data pointer is unused, and the byte lengths
// bound both texts, which are not NUL-terminated.
int jetCollation(void *, int n1, const void *s1, int n2, const void *s2)
{
    const auto *a = static_cast<const unsigned char *>(s1);
    const auto *b = static_cast<const unsigned char *>(s2);
    return compareUtf8(a, a + n1, b, b + n2);
}

// --- LIKE -------------------------------------------------------------------

struct PatternItem {
    // AnyRun is '%', AnyOne is '_'; ch is read only for Literal items.
    enum Kind : unsigned char { Literal, AnyRun, AnyOne } kind;
    char32_t ch;
};

void foldUtf8(const unsigned char *p, const unsigned char *end, std::vector<char32_t> &out)
{
    out.clear();
    while (p < end)
        out.push_back(fold(nextCodePoint(p, end)));
}

// Works on the folded pattern, so literals compare directly against folded text. Consecutive '%'
// collapse into one AnyRun. An escape character takes the next character literally, even '%' or
// '_'. An escape at the very end falls through and is handled as an ordinary character.
void compilePattern(const std::vector<char32_t> &pat, char32_t escape, std::vector<PatternItem> &out)
{
    out.clear();
    for (size_t i = 0; i < pat.size(); ++i) {
        const char32_t c = pat[i];
        if (escape && c == escape && i + 1 < pat.size()) {
            out.push_back({PatternItem::Literal, pat[++i]});
        } else if (c == U'%') {
            if (out.empty() || out.back().kind != PatternItem::AnyRun)
                out.push_back({PatternItem::AnyRun, 0});
        } else if (c == U'_') {
            out.push_back({PatternItem::AnyOne, 0});
        } else {
            out.push_back({PatternItem::Literal, c});
        }
    }
}

// Iterative wildcard matching that remembers only the most recent AnyRun. On a mismatch, that run
// absorbs one more text character and matching resumes just after it. Example: '%ab' against 'aab'
// first matches 'a', fails at 'a'/'b', backs up to ti=1 and then matches 'ab'.
bool matchPattern(const std::vector<PatternItem> &p, const std::vector<char32_t> &t)
{
    size_t pi = 0, ti = 0, starP = size_t(-1), starT = 0;
    while (ti < t.size()) {
        if (pi < p.size() && p[pi].kind != PatternItem::AnyRun
            && (p[pi].kind == PatternItem::AnyOne || p[pi].ch == t[ti])) {
            ++pi;
            ++ti;
        } else if (pi < p.size() && p[pi].kind == PatternItem::AnyRun) {
            starP = pi++;
            starT = ti;
        } else if (starP != size_t(-1)) {
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    // Trailing '%' items match the empty rest of the text.
    while (pi < p.size() && p[pi].kind == PatternItem::AnyRun)
        ++pi;
    return pi == p.size();
}

// A pattern folded and compiled once per statement: SQLite keeps it with
// the pattern argument while that argument stays the same.
struct CompiledLike {
    // The raw pattern bytes, kept so the next row's argument can be compared byte for byte with
    // the compiled one.
    std::string pattern;
    char32_t escape = 0;
    std::vector<PatternItem> items;
};

void deleteCompiledLike(void *p)
{
    delete static_cast<CompiledLike *>(p);
}

// The pattern is folded into a per-thread scratch buffer, and only the compiled items are kept in
// out.
void compileLike(const unsigned char *pat, int patLen, char32_t escape, CompiledLike &out)
{
    thread_local std::vector<char32_t> patFolded;
    out.pattern.assign(reinterpret_cast<const char *>(pat), size_t(patLen));
    out.escape = escape;
    foldUtf8(pat, pat + patLen, patFolded);
    compilePattern(patFolded, escape, out.items);
}

// Uncached form: the pattern is compiled again on every call, into per-thread storage. It is used
// by the C++ entry points and whenever SQLite does not keep the auxdata.
bool likeUtf8(const unsigned char *pat, int patLen, const unsigned char *text, int textLen,
              char32_t escape)
{
    thread_local CompiledLike compiled;
    thread_local std::vector<char32_t> textFolded;
    compileLike(pat, patLen, escape, compiled);
    foldUtf8(text, text + textLen, textFolded);
    return matchPattern(compiled.items, textFolded);
}

void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // Any NULL argument makes the whole LIKE NULL, as in SQL.
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    // SQLite calls like(pattern, text[, escape]).
    const auto *pat = sqlite3_value_text(argv[0]);
    // Lengths are read after sqlite3_value_text, so they count the UTF-8 bytes of the converted
    // text.
    const int patLen = sqlite3_value_bytes(argv[0]);
    const auto *text = sqlite3_value_text(argv[1]);
    const int textLen = sqlite3_value_bytes(argv[1]);
    char32_t escape = 0;
    if (argc == 3) {
        const auto *e = sqlite3_value_text(argv[2]);
        const int n = sqlite3_value_bytes(argv[2]);
        const unsigned char *p = e;
        // The escape is folded as well, so it compares correctly against the folded pattern in
        // compilePattern.
        if (n > 0)
            escape = fold(nextCodePoint(p, e + n));
        // The escape must decode to exactly one code point: an empty string, or bytes left over
        // after the first code point, are rejected.
        if (n == 0 || p != e + n) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    auto *compiled = static_cast<CompiledLike *>(sqlite3_get_auxdata(ctx, 0));
    // A cached compilation is reused only when both the escape and the exact pattern bytes match.
    // Any change leads to a fresh compile.
    if (!compiled || compiled->escape != escape || compiled->pattern.size() != size_t(patLen)
        || std::memcmp(compiled->pattern.data(), pat, size_t(patLen)) != 0) {
        auto *fresh = new CompiledLike;
        compileLike(pat, patLen, escape, *fresh);
        // SQLite owns it from here (and may free it at once).
        sqlite3_set_auxdata(ctx, 0, fresh, deleteCompiledLike);
        // Read back because SQLite may have destroyed the object already. If it is gone, this row
        // falls back to the uncached path.
        compiled = static_cast<CompiledLike *>(sqlite3_get_auxdata(ctx, 0));
        if (!compiled) {
            sqlite3_result_int(ctx, likeUtf8(pat, patLen, text, textLen, escape) ? 1 : 0);
            return;
        }
    }
    thread_local std::vector<char32_t> textFolded;
    foldUtf8(text, text + textLen, textFolded);
    sqlite3_result_int(ctx, matchPattern(compiled->items, textFolded) ? 1 : 0);
}

// --- folded search keys ------------------------------------------------------------

void appendUtf8(std::string &out, char32_t cp)
{
    // Standard UTF-8 encoding in one to four bytes. For example, U+00E9 becomes C3 A9.
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | ((cp >> 18) & 0x07));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// The text as like() sees it: every character case-folded, one for one.
void foldToUtf8(const unsigned char *p, const unsigned char *end, std::string &out)
{
    out.clear();
    // Folding rarely changes the encoded length, so the input size is a close guess for the
    // output.
    out.reserve(size_t(end - p));
    while (p < end)
        appendUtf8(out, fold(nextCodePoint(p, end)));
}

void foldFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto *p = sqlite3_value_text(argv[0]);
    const int n = sqlite3_value_bytes(argv[0]);
    thread_local std::string out;
    foldToUtf8(p, p + n, out);
    // The buffer is per-thread and reused by the next call, so SQLite must copy it
    // (SQLITE_TRANSIENT).
    sqlite3_result_text(ctx, out.data(), int(out.size()), SQLITE_TRANSIENT);
}

// --- string functions ----------------------------------------------------------

bool isAscii(const unsigned char *p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i] & 0x80)
            return false;
    return true;
}

// Case mapping of the Latin letters (code points below 0x250), one letter
// for one, taken from QString's own mapping so that the quick path below
// gives the very text QString would. NoMapping marks a letter whose mapping
// is not a single character (ß -> SS): texts holding one take the full path.
struct CaseTable {
    static constexpr char16_t NoMapping = 0xFFFF;
    static constexpr char32_t Size = 0x250;
    std::array<char16_t, Size> upper{};
    std::array<char16_t, Size> lower{};
    CaseTable()
    {
        for (char32_t c = 0; c < Size; ++c) {
            const QString s{QChar(char16_t(c))};
            const QString l = s.toLower();
            // Upper-casing is the program's own (one character for one; a
            // letter whose capital the code page lacks, like ß, stays).
            upper[c] = upperChar(QChar(char16_t(c))).unicode();
            // Mappings to a surrogate, or to more than one character, cannot be stored in one
            // char16_t and send the text to the full QString path.
            lower[c] = l.size() == 1 && !l[0].isSurrogate() ? l[0].unicode() : NoMapping;
        }
    }
};

// Upper- or lower-cases UTF-8 text made of Latin letters without leaving
// UTF-8. False when the text needs the full path (other scripts, letters
// with a longer mapping, anything that is not well-formed two-byte UTF-8).
bool changeLatinCase(const unsigned char *p, int n, bool upper, std::string &out)
{
    static const CaseTable table;
    const auto &map = upper ? table.upper : table.lower;
    out.clear();
    out.reserve(size_t(n) + 8);
    for (int i = 0; i < n;) {
        const unsigned char b = p[i];
        char32_t cp;
        if (b < 0x80) {
            cp = b;
            ++i;
        } else if (b >= 0xC2 && b <= 0xC9 && i + 1 < n && (p[i + 1] & 0xC0) == 0x80) {
            cp = (char32_t(b & 0x1F) << 6) | (p[i + 1] & 0x3F);
            i += 2;
            // Lead byte 0xC9 reaches past the table's last entry 0x24F, so those code points take
            // the full path.
            if (cp >= CaseTable::Size)
                return false;
        } else {
            return false;
        }
        const char16_t m = map[cp];
        if (m == CaseTable::NoMapping)
            return false;
        // A mapped character can need up to three bytes, so the output may grow; this is why the
        // reserve allows 8 extra bytes.
        if (m < 0x80) {
            out += char(m);
        } else if (m < 0x800) {
            out += char(0xC0 | (m >> 6));
            out += char(0x80 | (m & 0x3F));
        } else {
            out += char(0xE0 | (m >> 12));
            out += char(0x80 | ((m >> 6) & 0x3F));
            out += char(0x80 | (m & 0x3F));
        }
    }
    return true;
}

void changeCase(sqlite3_context *ctx, sqlite3_value *v, bool upper)
{
    if (sqlite3_value_type(v) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto *p = sqlite3_value_text(v);
    const int n = sqlite3_value_bytes(v);
    thread_local std::string latin;
    // Pure ASCII is converted byte for byte in place. The result has the same length as the input,
    // and no lookup table is needed.
    if (isAscii(p, n)) {
        latin.resize(size_t(n));
        char *out = latin.data();
        const char from = upper ? 'a' : 'A';
        const char delta = upper ? -32 : 32;
        for (int i = 0; i < n; ++i) {
            const char c = char(p[i]);
            // from + 25 is 'z' or 'Z', so only the 26 letters in the range are shifted.
            out[i] = (c >= from && c <= from + 25) ? char(c + delta) : c;
        }
        sqlite3_result_text(ctx, latin.data(), n, SQLITE_TRANSIENT);
        return;
    }
    // Accented Latin letters (the database's texts) without a detour through QString.
    if (changeLatinCase(p, n, upper, latin)) {
        sqlite3_result_text(ctx, latin.data(), int(latin.size()), SQLITE_TRANSIENT);
        return;
    }
    // Full path for any other text: upper-casing goes through upperText, so ucase stays one
    // character for one; lower-casing uses QString's own mapping.
    const QString s = QString::fromUtf8(reinterpret_cast<const char *>(p), n);
    const QByteArray out = (upper ? upperText(s) : s.toLower()).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

void ucaseFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    changeCase(ctx, argv[0], true);
}

void lcaseFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    changeCase(ctx, argv[0], false);
}

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx).
int countCodePoints(const unsigned char *p, int n)
{
    int count = 0;
    for (int i = 0; i < n; ++i)
        if ((p[i] & 0xC0) != 0x80)
            ++count;
    return count;
}

// Byte offset of the code point with the given index (clamped to n).
int byteOffsetOf(const unsigned char *p, int n, int index)
{
    int i = 0;
    // Each step moves past one lead byte and its continuation bytes. For 'héllo', index 2 gives
    // offset 3, because 'é' takes bytes 1–2.
    while (i < n && index > 0) {
        ++i;
        while (i < n && (p[i] & 0xC0) == 0x80)
            ++i;
        --index;
    }
    return i;
}

void lenFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto *p = sqlite3_value_text(argv[0]);
    sqlite3_result_int(ctx, countCodePoints(p, sqlite3_value_bytes(argv[0])));
}

void leftRight(sqlite3_context *ctx, sqlite3_value **argv, bool left)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // A negative count is an error, as in Jet. A count larger than the text is clamped to the
    // whole text.
    const sqlite3_int64 count = sqlite3_value_int64(argv[1]);
    if (count < 0) {
        sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
        return;
    }
    const auto *p = sqlite3_value_text(argv[0]);
    const int n = sqlite3_value_bytes(argv[0]);
    const int chars = countCodePoints(p, n);
    const int take = int(std::min<sqlite3_int64>(count, chars));
    // Right takes the last take code points. For 'héllo' with count 2, from = byteOffsetOf(3) = 4
    // and to = 6, which gives 'lo'.
    const int from = left ? 0 : byteOffsetOf(p, n, chars - take);
    const int to = left ? byteOffsetOf(p, n, take) : n;
    sqlite3_result_text(ctx, reinterpret_cast<const char *>(p) + from, to - from, SQLITE_TRANSIENT);
}

void leftFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    leftRight(ctx, argv, true);
}

void rightFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    leftRight(ctx, argv, false);
}

QString valueText(sqlite3_value *v)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)),
                             sqlite3_value_bytes(v));
}

// InStr([start,] text, sought[, compare]): 1-based position, 0 when absent;
// compare 0 is binary, anything else (and the default) ignores case.
void instrFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    // With three or four arguments, the first one is the start position. With two, the search
    // starts at position 1.
    int start = 1;
    int first = 0;
    if (argc >= 3) {
        start = sqlite3_value_int(argv[0]);
        first = 1;
    }
    if (start < 1) {
        sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
        return;
    }
    const bool binary = argc == 4 && sqlite3_value_int(argv[3]) == 0;
    const QString text = valueText(argv[first]);
    const QString sought = valueText(argv[first + 1]);
    // start and the returned position count QString (UTF-16) units. A start past the end gives 0
    // without searching.
    if (start > text.size()) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const qsizetype at =
        text.indexOf(sought, start - 1, binary ? Qt::CaseSensitive : Qt::CaseInsensitive);
    // indexOf returns -1 when the text is not found, so adding 1 yields 0 for absent and a 1-based
    // position otherwise.
    sqlite3_result_int(ctx, int(at + 1));
}

void nzFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // Returns the first argument unchanged when it is not NULL. Otherwise it returns the fallback,
    // or empty text when none is given.
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL)
        sqlite3_result_value(ctx, argv[0]);
    else if (argc > 1)
        sqlite3_result_value(ctx, argv[1]);
    else
        sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}

// a & b & ...: Jet's concatenation takes Null for empty text; only when
// every operand is Null is the result Null.
void concatFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    std::string out;
    bool any = false;
    for (int i = 0; i < argc; ++i) {
        // NULL operands add nothing. Numbers are appended as SQLite's text conversion of them.
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            continue;
        any = true;
        const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(argv[i]));
        if (p)
            out.append(p, size_t(sqlite3_value_bytes(argv[i])));
    }
    if (!any)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_text(ctx, out.data(), int(out.size()), SQLITE_TRANSIENT);
}

// Val: the number at the start of the text, spaces ignored; 0 without one.
void valFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // Numbers are returned as they are; only text is parsed.
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const char *p = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    std::string digits;
    bool seenDigit = false, seenPoint = false, seenExp = false;
    // Scans a number while skipping whitespace anywhere in it, so '  12 34.5e2x' collects
    // '1234.5e2' and stops at 'x'. A sign is accepted only first or right after the exponent mark,
    // and any other character ends the number.
    for (; *p; ++p) {
        const char c = *p;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        if (c >= '0' && c <= '9') {
            digits += c;
            seenDigit = true;
        } else if ((c == '+' || c == '-') && (digits.empty() || digits.back() == 'e')) {
            digits += c;
        } else if (c == '.' && !seenPoint && !seenExp) {
            digits += c;
            seenPoint = true;
        } else if ((c == 'e' || c == 'E') && seenDigit && !seenExp) {
            digits += 'e';
            seenExp = true;
        } else {
            break;
        }
    }
    // Text with no digit before the scan stops, such as 'abc' or '.', gives integer 0.
    if (!seenDigit) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const double d = std::strtod(digits.c_str(), nullptr);
    // Whole numbers come back as integers only within ±9e15, where a double still holds them
    // exactly. A point or an exponent always gives a double, so '1e' yields 1.0.
    if (!seenPoint && !seenExp && d > -9e15 && d < 9e15)
        sqlite3_result_int64(ctx, sqlite3_int64(d));
    else
        sqlite3_result_double(ctx, d);
}

} // namespace

bool registerJetFunctions(sqlite3 *db)
{
    if (!db)
        return false;
    // Deterministic functions let SQLite use them in indexes and expressions it may evaluate once.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    struct Fn {
        const char *name;
        int args;
        void (*fn)(sqlite3_context *, int, sqlite3_value **);
    };
    // Registering like with two and three arguments replaces SQLite's built-in LIKE operator,
    // including its ESCAPE form. jet_concat takes any number of arguments.
    static const Fn functions[] = {
        {"like", 2, likeFunction},      {"like", 3, likeFunction},
        {"ucase", 1, ucaseFunction},    {"lcase", 1, lcaseFunction},
        {"len", 1, lenFunction},        {"jet_left", 2, leftFunction},
        {"jet_right", 2, rightFunction}, {"jet_instr", 2, instrFunction},
        {"jet_instr", 3, instrFunction}, {"jet_instr", 4, instrFunction},
        {"nz", 1, nzFunction},          {"nz", 2, nzFunction},
        {"val", 1, valFunction},        {"jet_fold", 1, foldFunction},
        {"jet_concat", -1, concatFunction},
    };
    bool ok = true;
    // The call comes before '&& ok', so every function is still registered after an earlier one
    // fails; the result reports whether all of them succeeded.
    for (const Fn &f : functions)
        ok = sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr,
                                        nullptr)
                 == SQLITE_OK
             && ok;
    // Both names are bound to the same comparison function.
    for (const char *name : {"JETNOCASE", "JETTEXT"})
        ok = sqlite3_create_collation_v2(db, name, SQLITE_UTF8, nullptr, jetCollation, nullptr)
                 == SQLITE_OK
             && ok;
    return ok;
}

int jetCompareUtf8(QByteArrayView a, QByteArrayView b)
{
    const auto *p = reinterpret_cast<const unsigned char *>(a.data());
    const auto *q = reinterpret_cast<const unsigned char *>(b.data());
    return compareUtf8(p, p + a.size(), q, q + b.size());
}

int jetCompare(const QString &a, const QString &b)
{
    // Converts to UTF-8 so that C++ callers sort exactly as the collation does.
    return jetCompareUtf8(a.toUtf8(), b.toUtf8());
}

QString jetLikeAsGlob(const QString &pattern)
{
    const QByteArray utf8 = pattern.toUtf8();
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.constData());
    const auto *end = p + utf8.size();
    std::string out;
    out.reserve(size_t(utf8.size()) + 8);
    while (p < end) {
        // Each character is folded with the same fold that jet_fold applies to stored keys. For
        // example, the pattern '50%_A*' becomes '50*?a[*]'.
        const char32_t c = fold(nextCodePoint(p, end));
        if (c == U'%')
            out += '*';
        else if (c == U'_')
            out += '?';
        else if (c == U'*' || c == U'?' || c == U'[') {
            out += '[';
            out += char(c);
            out += ']';
        } else
            appendUtf8(out, c);
    }
    return QString::fromUtf8(out.data(), qsizetype(out.size()));
}

QString jetFold(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.constData());
    std::string out;
    foldToUtf8(p, p + utf8.size(), out);
    return QString::fromUtf8(out.data(), qsizetype(out.size()));
}

bool jetLikeUtf8(QByteArrayView pattern, QByteArrayView text)
{
    // Escape 0 means the pattern has no escape character.
    return likeUtf8(reinterpret_cast<const unsigned char *>(pattern.data()), int(pattern.size()),
                    reinterpret_cast<const unsigned char *>(text.data()), int(text.size()), 0);
}

bool jetLike(const QString &pattern, const QString &text)
{
    return jetLikeUtf8(pattern.toUtf8(), text.toUtf8());
}

} // namespace tavrex
