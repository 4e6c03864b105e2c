#include "core/jetsql.h"

#include "core/textutil.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace tavrex {

QString quotedStr(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('\'');
    for (const QChar c : text) {
        if (c == QLatin1Char('\''))
            out += QLatin1Char('\'');
        out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

// ---------------------------------------------------------------------------
// Case folding on UTF-8
// ---------------------------------------------------------------------------

namespace {

inline char32_t nextCodePoint(const unsigned char *&p, const unsigned char *end)
{
    const unsigned char c = *p++;
    if (c < 0x80)
        return c;
    int extra = 0;
    char32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return 0xFFFD;
    }
    while (extra-- > 0) {
        if (p >= end || (*p & 0xC0) != 0x80)
            return 0xFFFD;
        cp = (cp << 6) | (*p++ & 0x3F);
    }
    return cp;
}

inline char32_t fold(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

// Letter without its accents, for the first level of the sort order.
struct BaseTable {
    std::array<char32_t, 0x250> base{};
    BaseTable()
    {
        for (char32_t c = 0; c < base.size(); ++c) {
            char32_t b = c;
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
    static const BaseTable table;
    return folded < table.base.size() ? table.base[folded] : folded;
}

int compareUtf8(const unsigned char *a, const unsigned char *ae, const unsigned char *b,
                const unsigned char *be)
{
    int secondary = 0;
    while (a < ae && b < be) {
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
        const char32_t bx = baseLetter(x), by = baseLetter(y);
        if (bx != by)
            return bx < by ? -1 : 1;
        if (!secondary)
            secondary = x < y ? -1 : 1;
    }
    if (a < ae)
        return 1;
    if (b < be)
        return -1;
    return secondary;
}

int jetCollation(void *, int n1, const void *s1, int n2, const void *s2)
{
    const auto *a = static_cast<const unsigned char *>(s1);
    const auto *b = static_cast<const unsigned char *>(s2);
    return compareUtf8(a, a + n1, b, b + n2);
}

// --- LIKE -------------------------------------------------------------------

struct PatternItem {
    enum Kind : unsigned char { Literal, AnyRun, AnyOne } kind;
    char32_t ch;
};

void foldUtf8(const unsigned char *p, const unsigned char *end, std::vector<char32_t> &out)
{
    out.clear();
    while (p < end)
        out.push_back(fold(nextCodePoint(p, end)));
}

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
    while (pi < p.size() && p[pi].kind == PatternItem::AnyRun)
        ++pi;
    return pi == p.size();
}

// A pattern folded and compiled once per statement: SQLite keeps it with
// the pattern argument while that argument stays the same.
struct CompiledLike {
    std::string pattern;
    char32_t escape = 0;
    std::vector<PatternItem> items;
};

void deleteCompiledLike(void *p)
{
    delete static_cast<CompiledLike *>(p);
}

void compileLike(const unsigned char *pat, int patLen, char32_t escape, CompiledLike &out)
{
    thread_local std::vector<char32_t> patFolded;
    out.pattern.assign(reinterpret_cast<const char *>(pat), size_t(patLen));
    out.escape = escape;
    foldUtf8(pat, pat + patLen, patFolded);
    compilePattern(patFolded, escape, out.items);
}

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
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    // SQLite calls like(pattern, text[, escape]).
    const auto *pat = sqlite3_value_text(argv[0]);
    const int patLen = sqlite3_value_bytes(argv[0]);
    const auto *text = sqlite3_value_text(argv[1]);
    const int textLen = sqlite3_value_bytes(argv[1]);
    char32_t escape = 0;
    if (argc == 3) {
        const auto *e = sqlite3_value_text(argv[2]);
        const int n = sqlite3_value_bytes(argv[2]);
        const unsigned char *p = e;
        if (n > 0)
            escape = fold(nextCodePoint(p, e + n));
        if (n == 0 || p != e + n) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    auto *compiled = static_cast<CompiledLike *>(sqlite3_get_auxdata(ctx, 0));
    if (!compiled || compiled->escape != escape || compiled->pattern.size() != size_t(patLen)
        || std::memcmp(compiled->pattern.data(), pat, size_t(patLen)) != 0) {
        auto *fresh = new CompiledLike;
        compileLike(pat, patLen, escape, *fresh);
        // SQLite owns it from here (and may free it at once).
        sqlite3_set_auxdata(ctx, 0, fresh, deleteCompiledLike);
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
            if (cp >= CaseTable::Size)
                return false;
        } else {
            return false;
        }
        const char16_t m = map[cp];
        if (m == CaseTable::NoMapping)
            return false;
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
    if (isAscii(p, n)) {
        latin.resize(size_t(n));
        char *out = latin.data();
        const char from = upper ? 'a' : 'A';
        const char delta = upper ? -32 : 32;
        for (int i = 0; i < n; ++i) {
            const char c = char(p[i]);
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
    const sqlite3_int64 count = sqlite3_value_int64(argv[1]);
    if (count < 0) {
        sqlite3_result_error(ctx, "Invalid procedure call or argument", -1);
        return;
    }
    const auto *p = sqlite3_value_text(argv[0]);
    const int n = sqlite3_value_bytes(argv[0]);
    const int chars = countCodePoints(p, n);
    const int take = int(std::min<sqlite3_int64>(count, chars));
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
    if (start > text.size()) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const qsizetype at =
        text.indexOf(sought, start - 1, binary ? Qt::CaseSensitive : Qt::CaseInsensitive);
    sqlite3_result_int(ctx, int(at + 1));
}

void nzFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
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
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const char *p = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    std::string digits;
    bool seenDigit = false, seenPoint = false, seenExp = false;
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
    if (!seenDigit) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const double d = std::strtod(digits.c_str(), nullptr);
    if (!seenPoint && !seenExp && d > -9e15 && d < 9e15)
        sqlite3_result_int64(ctx, sqlite3_int64(d));
    else
        sqlite3_result_double(ctx, d);
}

// ---------------------------------------------------------------------------
// Translator
// ---------------------------------------------------------------------------

struct Token {
    enum Kind { Space, Ident, Bracket, String, Number, Op } kind;
    QString text;
};

bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isIdentPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

QString jetDateLiteral(const QString &inner)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{1,4})[-/.](\d{1,2})[-/.](\d{1,4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([AaPp][Mm])?)?\s*$)"));
    const auto m = re.match(inner);
    if (!m.hasMatch())
        return {};
    int y, mo, d;
    if (m.captured(1).size() == 4) {
        y = m.captured(1).toInt();
        mo = m.captured(2).toInt();
        d = m.captured(3).toInt();
    } else { // Jet reads m/d/y
        mo = m.captured(1).toInt();
        d = m.captured(2).toInt();
        y = m.captured(3).toInt();
        if (y < 100)
            y += y < 30 ? 2000 : 1900;
    }
    QString out = QStringLiteral("%1-%2-%3")
                      .arg(y, 4, 10, QLatin1Char('0'))
                      .arg(mo, 2, 10, QLatin1Char('0'))
                      .arg(d, 2, 10, QLatin1Char('0'));
    if (!m.captured(4).isEmpty()) {
        int h = m.captured(4).toInt();
        const QString ampm = m.captured(7).toLower();
        if (ampm == QLatin1String("pm") && h < 12)
            h += 12;
        if (ampm == QLatin1String("am") && h == 12)
            h = 0;
        out += QStringLiteral(" %1:%2:%3")
                   .arg(h, 2, 10, QLatin1Char('0'))
                   .arg(m.captured(5).toInt(), 2, 10, QLatin1Char('0'))
                   .arg(m.captured(6).toInt(), 2, 10, QLatin1Char('0'));
    }
    return quotedStr(out);
}

std::vector<Token> tokenize(const QString &s)
{
    std::vector<Token> out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        const qsizetype start = i;
        if (c.isSpace()) {
            while (i < n && s.at(i).isSpace())
                ++i;
            out.push_back({Token::Space, s.mid(start, i - start)});
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Jet: both quote characters delimit text; the quote doubled inside.
            QString value;
            ++i;
            while (i < n) {
                if (s.at(i) == c) {
                    if (i + 1 < n && s.at(i + 1) == c) {
                        value += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += s.at(i++);
            }
            out.push_back({Token::String, quotedStr(value)});
        } else if (c == QLatin1Char('[')) {
            while (i < n && s.at(i) != QLatin1Char(']'))
                ++i;
            if (i < n)
                ++i;
            out.push_back({Token::Bracket, s.mid(start, i - start)});
        } else if (c == QLatin1Char('#')) {
            const qsizetype close = s.indexOf(QLatin1Char('#'), i + 1);
            const QString date =
                close > i && close - i < 40 ? jetDateLiteral(s.mid(i + 1, close - i - 1)) : QString();
            if (!date.isEmpty()) {
                out.push_back({Token::String, date});
                i = close + 1;
            } else {
                out.push_back({Token::Op, QString(c)});
                ++i;
            }
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s.at(i + 1).isDigit()
                                   && (out.empty() || out.back().kind == Token::Space
                                       || out.back().kind == Token::Op))) {
            while (i < n && (s.at(i).isDigit() || s.at(i) == QLatin1Char('.')))
                ++i;
            if (i < n && (s.at(i) == QLatin1Char('e') || s.at(i) == QLatin1Char('E'))) {
                qsizetype j = i + 1;
                if (j < n && (s.at(j) == QLatin1Char('+') || s.at(j) == QLatin1Char('-')))
                    ++j;
                if (j < n && s.at(j).isDigit()) {
                    i = j;
                    while (i < n && s.at(i).isDigit())
                        ++i;
                }
            }
            out.push_back({Token::Number, s.mid(start, i - start)});
        } else if (isIdentStart(c)) {
            while (i < n && isIdentPart(s.at(i)))
                ++i;
            out.push_back({Token::Ident, s.mid(start, i - start)});
        } else {
            static const char *const twoChar[] = {"<>", "<=", ">=", "!=", "||", "=="};
            if (i + 1 < n) {
                const QString two = s.mid(i, 2);
                bool found = false;
                for (const char *t : twoChar)
                    found = found || two == QLatin1String(t);
                if (found) {
                    out.push_back({Token::Op, two});
                    i += 2;
                    continue;
                }
            }
            out.push_back({Token::Op, QString(c)});
            ++i;
        }
    }
    return out;
}

class Translator {
public:
    explicit Translator(std::vector<Token> t) : tok(std::move(t)) {}

    QString run()
    {
        dropTrailingSemicolons();
        tokenRewrites();
        concatenations();
        literalComparisons();
        literalColumns();
        dropStarAliases();
        selectInto();
        moveTopToLimit();
        dropTempTable();
        moveOrderByBeforeUnion();
        // Runs of blanks (left where tokens were removed) become one.
        QString out;
        for (const Token &t : tok) {
            if (t.kind == Token::Space && !out.isEmpty() && out.back().isSpace())
                continue;
            out += t.text;
        }
        return out.trimmed();
    }

private:
    std::vector<Token> tok;

    bool is(size_t i, const char *word) const
    {
        return i < tok.size() && tok[i].kind == Token::Ident
               && tok[i].text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isOp(size_t i, const char *op) const
    {
        return i < tok.size() && tok[i].kind == Token::Op && tok[i].text == QLatin1String(op);
    }
    // Next token that is not blank (space or an emptied token).
    size_t next(size_t i) const
    {
        for (++i; i < tok.size(); ++i)
            if (tok[i].kind != Token::Space && !tok[i].text.isEmpty())
                return i;
        return tok.size();
    }
    size_t prev(size_t i) const
    {
        while (i-- > 0)
            if (tok[i].kind != Token::Space && !tok[i].text.isEmpty())
                return i;
        return size_t(-1);
    }
    void blank(size_t from, size_t to)
    {
        for (size_t i = from; i <= to && i < tok.size(); ++i)
            tok[i].text.clear();
    }

    void dropTrailingSemicolons()
    {
        for (size_t i = tok.size(); i-- > 0;) {
            if (tok[i].kind == Token::Space)
                continue;
            if (isOp(i, ";")) {
                tok[i].text.clear();
                continue;
            }
            break;
        }
    }

    // Jet compares text without regard to case everywhere; a column brings
    // its collation to a comparison, but two literals compared with each
    // other (as in "'P' = 'p'", made from codes read out of the database)
    // would be compared with case. The right-hand literal carries the
    // collation in that case.
    void literalComparisons()
    {
        const auto nextSolid = [this](size_t i) {
            while (i < tok.size() && tok[i].kind == Token::Space)
                ++i;
            return i;
        };
        for (size_t i = 0; i < tok.size(); ++i) {
            if (tok[i].kind != Token::String)
                continue;
            const size_t op = nextSolid(i + 1);
            if (op >= tok.size() || tok[op].kind != Token::Op)
                continue;
            static const QStringList comparisons = {QStringLiteral("="), QStringLiteral("=="),
                                                    QStringLiteral("<>"), QStringLiteral("!="),
                                                    QStringLiteral("<"), QStringLiteral(">"),
                                                    QStringLiteral("<="), QStringLiteral(">=")};
            if (!comparisons.contains(tok[op].text))
                continue;
            const size_t right = nextSolid(op + 1);
            if (right < tok.size() && tok[right].kind == Token::String)
                tok[right].text += QStringLiteral(" COLLATE JETNOCASE");
        }
    }

    void tokenRewrites()
    {
        static const QHash<QString, QString> functions = {
            {QStringLiteral("left"), QStringLiteral("jet_left")},
            {QStringLiteral("left$"), QStringLiteral("jet_left")},
            {QStringLiteral("right"), QStringLiteral("jet_right")},
            {QStringLiteral("right$"), QStringLiteral("jet_right")},
            {QStringLiteral("mid"), QStringLiteral("substr")},
            {QStringLiteral("mid$"), QStringLiteral("substr")},
            {QStringLiteral("instr"), QStringLiteral("jet_instr")},
            {QStringLiteral("ucase$"), QStringLiteral("ucase")},
            {QStringLiteral("lcase$"), QStringLiteral("lcase")},
            {QStringLiteral("trim$"), QStringLiteral("trim")},
            {QStringLiteral("ltrim$"), QStringLiteral("ltrim")},
            {QStringLiteral("rtrim$"), QStringLiteral("rtrim")},
        };
        for (size_t i = 0; i < tok.size(); ++i) {
            Token &t = tok[i];
            if (t.kind != Token::Ident)
                continue;
            const size_t p = prev(i);
            const bool qualified = p != size_t(-1) && isOp(p, ".");
            if (qualified)
                continue;
            const bool call = isOp(next(i), "(");
            const QString lower = t.text.toLower();
            if (call) {
                const auto it = functions.constFind(lower);
                if (it != functions.constEnd())
                    t.text = *it;
            } else if (lower == QLatin1String("true")) {
                t.text = QStringLiteral("1");
            } else if (lower == QLatin1String("false")) {
                t.text = QStringLiteral("0");
            } else if (lower == QLatin1String("distinctrow")) {
                t.text = QStringLiteral("DISTINCT");
            }
        }
    }

    // "T.* as g" -> "T.*"
    void dropStarAliases()
    {
        for (size_t i = 0; i + 1 < tok.size(); ++i) {
            if (!isOp(i, "*"))
                continue;
            const size_t a = next(i);
            if (!is(a, "as"))
                continue;
            const size_t name = next(a);
            if (name < tok.size() && (tok[name].kind == Token::Ident || tok[name].kind == Token::Bracket))
                blank(i + 1, name);
        }
    }

    // End of the SELECT starting at i: the ')' closing its level, a set
    // operator on its level, or the end of the text.
    size_t selectEnd(size_t i) const
    {
        int depth = 0;
        for (size_t k = i + 1; k < tok.size(); ++k) {
            if (isOp(k, "(")) {
                ++depth;
            } else if (isOp(k, ")")) {
                if (depth == 0)
                    return k;
                --depth;
            } else if (depth == 0 && (is(k, "union") || is(k, "except") || is(k, "intersect"))) {
                return k;
            }
        }
        return tok.size();
    }

    // Index of the token closing the bracket opened at i (or the end).
    size_t closingBracket(size_t i) const
    {
        int depth = 0;
        for (size_t k = i; k < tok.size(); ++k) {
            if (isOp(k, "("))
                ++depth;
            else if (isOp(k, ")") && --depth == 0)
                return k;
        }
        return tok.size();
    }
    size_t openingBracket(size_t i) const
    {
        int depth = 0;
        for (size_t k = i + 1; k-- > 0;) {
            if (isOp(k, ")"))
                ++depth;
            else if (isOp(k, "(") && --depth == 0)
                return k;
        }
        return size_t(-1);
    }

    bool isKeyword(size_t i) const
    {
        static const char *const words[] = {"select", "from", "where", "and", "or", "not", "as", "like", "is",
                                            "in", "between", "then", "else", "when", "case", "end", "on",
                                            "order", "group", "by", "having", "union", "into", "distinct",
                                            "all", "top", "percent", "asc", "desc", "join", "inner", "outer",
                                            "mod", "set", "values", "with"};
        if (i >= tok.size() || tok[i].kind != Token::Ident)
            return false;
        for (const char *w : words)
            if (is(i, w))
                return true;
        return false;
    }
    bool isArithmetic(size_t i) const
    {
        return isOp(i, "+") || isOp(i, "-") || isOp(i, "*") || isOp(i, "/") || isOp(i, "\\") || isOp(i, "^")
               || is(i, "mod");
    }
    // A token that can end an operand: a name, a literal or a closing bracket.
    bool endsOperand(size_t i) const
    {
        if (i >= tok.size())
            return false;
        const Token &t = tok[i];
        if (t.kind == Token::Ident)
            return !isKeyword(i);
        return t.kind == Token::String || t.kind == Token::Number || t.kind == Token::Bracket || isOp(i, ")");
    }

    // Last token of the operand that starts after position i (arithmetic
    // binds tighter than '&').
    size_t operandEnd(size_t i) const
    {
        size_t j = next(i);
        for (;;) {
            while (isOp(j, "-") || isOp(j, "+"))
                j = next(j);
            if (j >= tok.size())
                return tok.size() - 1;
            if (isOp(j, "(")) {
                j = closingBracket(j);
            } else if (tok[j].kind == Token::Ident && isOp(next(j), "(")) {
                j = closingBracket(next(j));
            } else {
                while ((tok[j].kind == Token::Ident || tok[j].kind == Token::Bracket) && isOp(next(j), ".")
                       && next(next(j)) < tok.size())
                    j = next(next(j));
            }
            if (j >= tok.size())
                return tok.size() - 1;
            const size_t after = next(j);
            if (!isArithmetic(after))
                return j;
            j = next(after);
        }
    }
    // First token of the operand that ends before position i.
    size_t operandStart(size_t i) const
    {
        size_t j = prev(i);
        for (;;) {
            if (j == size_t(-1))
                return 0;
            if (isOp(j, ")")) {
                j = openingBracket(j);
                if (j == size_t(-1))
                    return 0;
                const size_t name = prev(j);
                if (name != size_t(-1) && tok[name].kind == Token::Ident && !isKeyword(name))
                    j = name;
            }
            while (prev(j) != size_t(-1) && isOp(prev(j), ".") && prev(prev(j)) != size_t(-1))
                j = prev(prev(j));
            const size_t before = prev(j);
            if (before == size_t(-1) || !isArithmetic(before))
                return j;
            if (!endsOperand(prev(before)))
                return (isOp(before, "-") || isOp(before, "+")) ? before : j;
            j = prev(before);
        }
    }

    // a & b & c -> jet_concat(a, b, c): Jet's '&' takes Null for empty text.
    void concatenations()
    {
        for (size_t i = 0; i < tok.size(); ++i) {
            if (!isOp(i, "&"))
                continue;
            const size_t first = operandStart(i);
            size_t amp = i;
            size_t last = operandEnd(amp);
            for (;;) {
                tok[amp].text = QStringLiteral(",");
                const size_t after = next(last);
                if (!isOp(after, "&"))
                    break;
                amp = after;
                last = operandEnd(amp);
            }
            tok.insert(tok.begin() + qsizetype(last) + 1, Token{Token::Op, QStringLiteral(")")});
            tok.insert(tok.begin() + qsizetype(first), Token{Token::Op, QStringLiteral("(")});
            tok.insert(tok.begin() + qsizetype(first), Token{Token::Ident, QStringLiteral("jet_concat")});
            i = last + 2;
        }
    }

    // Position of the first token after SELECT [DISTINCT|ALL] [TOP n [PERCENT]].
    size_t selectListStart(size_t select) const
    {
        size_t j = next(select);
        if (is(j, "distinct") || is(j, "all"))
            j = next(j);
        if (is(j, "top") && next(j) < tok.size() && tok[next(j)].kind == Token::Number) {
            j = next(next(j));
            if (is(j, "percent"))
                j = next(j);
        }
        return j;
    }

    // The select list's items: [first, last] token ranges at its level.
    std::vector<std::pair<size_t, size_t>> selectItems(size_t select, size_t *fromAt = nullptr) const
    {
        std::vector<std::pair<size_t, size_t>> items;
        const size_t end = selectEnd(select);
        size_t start = selectListStart(select);
        size_t k = start;
        size_t last = start;
        while (k < end) {
            if (is(k, "from") || is(k, "into")) {
                break;
            }
            if (isOp(k, ",")) {
                if (start < k)
                    items.emplace_back(start, last);
                start = next(k);
                k = start;
                continue;
            }
            if (isOp(k, "("))
                k = closingBracket(k);
            last = k;
            k = next(k);
        }
        if (start < k && start < end)
            items.emplace_back(start, last);
        if (fromAt)
            *fromAt = std::min(k, end);
        return items;
    }

    // A text literal standing alone as a result column (as in "select
    // distinct 'A' ... union select 'a' ...") is compared, grouped and made
    // DISTINCT without regard to case, as a text column is.
    void literalColumns()
    {
        for (size_t i = 0; i < tok.size(); ++i) {
            if (!is(i, "select"))
                continue;
            for (const auto &[first, last] : selectItems(i)) {
                if (tok[first].kind != Token::String)
                    continue;
                const size_t after = next(first);
                if (after > last || is(after, "as") || (tok[after].kind == Token::Ident && after == last)
                    || tok[after].kind == Token::Bracket)
                    tok[first].text += QStringLiteral(" COLLATE JETNOCASE");
            }
        }
    }

    QString textOf(size_t from, size_t to) const
    {
        QString out;
        for (size_t k = from; k <= to && k < tok.size(); ++k)
            out += tok[k].text;
        return out.trimmed();
    }

    // Jet's TOP n keeps the rows tied with the n-th in the sort order (and
    // TOP n PERCENT the rounded-up share of the rows, ties included). SQLite
    // gets a LIMIT that counts those rows with a window rank over the same
    // rows and sort keys.
    void moveTopToLimit()
    {
        for (size_t i = tok.size(); i-- > 0;) {
            if (!is(i, "select"))
                continue;
            size_t j = next(i);
            const bool distinct = is(j, "distinct");
            if (distinct || is(j, "all"))
                j = next(j);
            if (!is(j, "top"))
                continue;
            const size_t n = next(j);
            if (n >= tok.size() || tok[n].kind != Token::Number)
                continue;
            const QString count = tok[n].text;
            const bool percent = is(next(n), "percent");
            const size_t end = selectEnd(i);
            size_t from = end;
            const auto items = selectItems(i, &from);
            // ORDER BY of this SELECT.
            size_t order = end;
            int depth = 0;
            for (size_t k = from; k < end; ++k) {
                if (isOp(k, "("))
                    ++depth;
                else if (isOp(k, ")"))
                    --depth;
                else if (depth == 0 && is(k, "order") && is(next(k), "by")) {
                    order = k;
                    break;
                }
            }
            blank(j, percent ? next(n) : n);
            const size_t lastToken = prev(end);
            if (lastToken == size_t(-1))
                continue;
            if (order == end && !percent) {
                tok[lastToken].text += QStringLiteral(" LIMIT ") + count + QLatin1Char(' ');
                continue;
            }
            if (from >= end || items.empty()) {
                if (!percent)
                    tok[lastToken].text += QStringLiteral(" LIMIT ") + count + QLatin1Char(' ');
                continue;
            }
            // Result column expressions and aliases, for ORDER BY terms that name them.
            QStringList expressions;
            QHash<QString, QString> aliases;
            for (const auto &[first, last] : items) {
                size_t exprLast = last;
                const size_t p = prev(last);
                if (first != last && (tok[last].kind == Token::Ident || tok[last].kind == Token::Bracket)
                    && (is(p, "as") || endsOperand(p)) && !isOp(p, ".")) {
                    exprLast = is(p, "as") ? prev(p) : p;
                    QString alias = tok[last].text;
                    if (alias.startsWith(QLatin1Char('[')))
                        alias = alias.mid(1, alias.size() - 2);
                    aliases.insert(alias.toLower(), textOf(first, exprLast));
                }
                expressions.append(textOf(first, exprLast));
            }
            QStringList keys, keyOrder;
            if (order < end) {
                size_t termStart = next(next(order));
                for (size_t k = termStart; k <= end; ++k) {
                    if (k < end && isOp(k, "(")) {
                        k = closingBracket(k);
                        continue;
                    }
                    if (k < end && !isOp(k, ","))
                        continue;
                    size_t termEnd = prev(k);
                    QString direction;
                    if (is(termEnd, "desc") || is(termEnd, "asc")) {
                        direction = QLatin1Char(' ') + tok[termEnd].text;
                        termEnd = prev(termEnd);
                    }
                    QString expr = textOf(termStart, termEnd);
                    if (termStart == termEnd && tok[termStart].kind == Token::Number) {
                        const int pos = tok[termStart].text.toInt();
                        if (pos >= 1 && pos <= expressions.size())
                            expr = expressions.at(pos - 1);
                    } else if (termStart == termEnd) {
                        QString name = tok[termStart].text;
                        if (name.startsWith(QLatin1Char('[')))
                            name = name.mid(1, name.size() - 2);
                        expr = aliases.value(name.toLower(), expr);
                    }
                    const QString key = QStringLiteral("jet_k") + QString::number(keys.size() + 1);
                    keys.append(expr + QStringLiteral(" AS ") + key);
                    keyOrder.append(key + direction);
                    termStart = next(k);
                }
            }
            QString rows = QStringLiteral("SELECT ") + (distinct ? QStringLiteral("DISTINCT ") : QString())
                           + textOf(items.front().first, items.back().second);
            if (!keys.isEmpty())
                rows += QStringLiteral(", ") + keys.join(QStringLiteral(", "));
            rows += QLatin1Char(' ') + textOf(from, order < end ? order - 1 : end - 1);
            const QString rank = keyOrder.isEmpty()
                                     ? QStringLiteral("row_number() OVER ()")
                                     : QStringLiteral("rank() OVER (ORDER BY ") + keyOrder.join(QStringLiteral(", "))
                                           + QLatin1Char(')');
            QString limit = QStringLiteral(" LIMIT (SELECT count(*) FROM (SELECT ") + rank + QStringLiteral(" AS jet_rank");
            if (percent)
                limit += QStringLiteral(", count(*) OVER () AS jet_total");
            limit += QStringLiteral(" FROM (") + rows + QStringLiteral(")) WHERE ");
            limit += percent ? QStringLiteral("jet_rank - 1 < jet_total * ") + count + QStringLiteral(" / 100.0")
                             : QStringLiteral("jet_rank <= ") + count;
            limit += QStringLiteral(") ");
            tok[lastToken].text += limit;
        }
    }

    // Scratch tables are temporary (see selectInto), and so is what DROP
    // TABLE removes: the reference tables are never dropped. Dropping a
    // scratch table that is not there is no error (the windows drop theirs
    // before every remake and ignore the outcome).
    void dropTempTable()
    {
        const size_t first = next(size_t(-1));
        if (!is(first, "drop"))
            return;
        const size_t table = next(first);
        if (!is(table, "table"))
            return;
        const size_t name = next(table);
        if (name < tok.size() && (tok[name].kind == Token::Ident || tok[name].kind == Token::Bracket)
            && !isOp(next(name), "."))
            tok[name].text = QStringLiteral("IF EXISTS temp.") + tok[name].text;
    }

    void selectInto()
    {
        const size_t first = next(size_t(-1));
        if (!is(first, "select"))
            return;
        int depth = 0;
        for (size_t k = first + 1; k < tok.size(); ++k) {
            if (isOp(k, "("))
                ++depth;
            else if (isOp(k, ")"))
                --depth;
            else if (depth == 0 && is(k, "from"))
                return;
            else if (depth == 0 && is(k, "into")) {
                const size_t name = next(k);
                if (name >= tok.size()
                    || (tok[name].kind != Token::Ident && tok[name].kind != Token::Bracket))
                    return;
                const QString table = tok[name].text;
                blank(k, name);
                tok.insert(tok.begin() + qsizetype(first),
                           Token{Token::Op, QStringLiteral("CREATE TEMP TABLE ") + table
                                                + QStringLiteral(" AS ")});
                return;
            }
        }
    }

    // Jet accepts an ORDER BY in a SELECT followed by UNION; SQLite wants it
    // once, after the last SELECT, naming result columns without tables.
    void moveOrderByBeforeUnion()
    {
        std::vector<size_t> unions;
        size_t order = size_t(-1);
        int depth = 0;
        for (size_t k = 0; k < tok.size(); ++k) {
            if (isOp(k, "("))
                ++depth;
            else if (isOp(k, ")"))
                --depth;
            else if (depth == 0 && is(k, "union"))
                unions.push_back(k);
            else if (depth == 0 && order == size_t(-1) && is(k, "order") && is(next(k), "by"))
                order = k;
        }
        if (order == size_t(-1) || unions.empty() || unions.back() < order)
            return;
        size_t end = tok.size();
        for (size_t u : unions)
            if (u > order) {
                end = u;
                break;
            }
        QString clause;
        for (size_t k = order; k < end; ++k) {
            const bool name = tok[k].kind == Token::Ident || tok[k].kind == Token::Bracket;
            if (name && isOp(next(k), ".")) {
                const size_t after = next(next(k));
                if (after < end && (tok[after].kind == Token::Ident || tok[after].kind == Token::Bracket)) {
                    k = next(k); // skip the qualifier and the dot
                    continue;
                }
            }
            clause += tok[k].text;
        }
        blank(order, end - 1);
        tok.push_back(Token{Token::Op, QStringLiteral(" ") + clause.trimmed()});
        tok.insert(tok.begin() + qsizetype(end), Token{Token::Space, QStringLiteral(" ")});
    }
};

// True when the text holds nothing the translator would change, so that it
// can go to SQLite as it stands. A false alarm only costs the full pass.
// True when, from position i on, the text is blanks, a comparison operator,
// blanks and a quoted literal: "'a' = 'b'" compares two literals, which
// SQLite does with case and Jet without.
bool literalComparedWithLiteral(const QString &sql, qsizetype i)
{
    const qsizetype n = sql.size();
    while (i < n && sql.at(i).isSpace())
        ++i;
    const qsizetype opStart = i;
    while (i < n && (sql.at(i) == QLatin1Char('=') || sql.at(i) == QLatin1Char('<')
                     || sql.at(i) == QLatin1Char('>') || sql.at(i) == QLatin1Char('!')))
        ++i;
    if (i == opStart)
        return false;
    while (i < n && sql.at(i).isSpace())
        ++i;
    return i < n && (sql.at(i) == QLatin1Char('\'') || sql.at(i) == QLatin1Char('"'));
}

bool plainSql(const QString &sql)
{
    static const char *const words[] = {"top", "into", "union", "left", "right", "mid", "instr",
                                        "true", "false", "drop", "distinctrow"};
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'')) {
            while (++i < n && sql.at(i) != QLatin1Char('\''))
                ;
            if (literalComparedWithLiteral(sql, i + 1))
                return false;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('#') || c == QLatin1Char('&')
            || c == QLatin1Char(';') || c == QLatin1Char('$'))
            return false;
        if (c == QLatin1Char('*')) {
            qsizetype j = i + 1;
            while (j < n && sql.at(j).isSpace())
                ++j;
            if (QStringView(sql).mid(j, 2).compare(QLatin1String("as"), Qt::CaseInsensitive) == 0
                && (j + 2 >= n || !isIdentPart(sql.at(j + 2))))
                return false;
            continue;
        }
        if (!isIdentPart(c))
            continue;
        qsizetype j = i;
        while (j < n && isIdentPart(sql.at(j)))
            ++j;
        const qsizetype len = j - i;
        if (len == 3 || len == 4 || len == 5 || len == 11) {
            const QStringView word = QStringView(sql).mid(i, len);
            for (const char *w : words)
                if (qsizetype(std::strlen(w)) == len
                    && word.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
                    return false;
        }
        i = j - 1;
    }
    return true;
}

} // namespace

QString translateJetSql(const QString &jetSql)
{
    // Statements the translator changes are kept; a repeated one is one
    // hash lookup away.
    static QMutex mutex;
    static QHash<QString, QString> cache;
    {
        QMutexLocker lock(&mutex);
        const auto it = cache.constFind(jetSql);
        if (it != cache.constEnd())
            return *it;
    }
    if (plainSql(jetSql))
        return jetSql.trimmed(); // not kept: checking it again is as quick
    const QString out = Translator(tokenize(jetSql)).run();
    QMutexLocker lock(&mutex);
    if (cache.size() > 20000)
        cache.clear();
    cache.insert(jetSql, out);
    return out;
}

bool registerJetFunctions(sqlite3 *db)
{
    if (!db)
        return false;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    struct Fn {
        const char *name;
        int args;
        void (*fn)(sqlite3_context *, int, sqlite3_value **);
    };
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
    for (const Fn &f : functions)
        ok = sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr,
                                        nullptr)
                 == SQLITE_OK
             && ok;
    for (const char *name : {"JETNOCASE", "JETTEXT"})
        ok = sqlite3_create_collation_v2(db, name, SQLITE_UTF8, nullptr, jetCollation, nullptr)
                 == SQLITE_OK
             && ok;
    return ok;
}

int jetCompare(const QString &a, const QString &b)
{
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    const auto *p = reinterpret_cast<const unsigned char *>(x.constData());
    const auto *q = reinterpret_cast<const unsigned char *>(y.constData());
    return compareUtf8(p, p + x.size(), q, q + y.size());
}

QString jetLikeAsGlob(const QString &pattern)
{
    const QByteArray utf8 = pattern.toUtf8();
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.constData());
    const auto *end = p + utf8.size();
    std::string out;
    out.reserve(size_t(utf8.size()) + 8);
    while (p < end) {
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

bool jetLike(const QString &pattern, const QString &text)
{
    const QByteArray p = pattern.toUtf8(), t = text.toUtf8();
    return likeUtf8(reinterpret_cast<const unsigned char *>(p.constData()), int(p.size()),
                    reinterpret_cast<const unsigned char *>(t.constData()), int(t.size()), 0);
}

} // namespace tavrex
