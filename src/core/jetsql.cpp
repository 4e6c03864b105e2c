/*
 * Rewrites a Jet (Access) SQL statement into SQL that SQLite runs, and caches the results.
 * translateJetSql() first runs plainSql(), a fast character scan; only text that may need changes
 * is split by tokenize() into tokens. Translator then edits that token vector in a fixed order of
 * passes: semicolons, function names and constants, '&' chains, literal collations, star aliases,
 * SELECT INTO, TOP, DROP TABLE and a misplaced ORDER BY. The output calls jet_left, jet_right,
 * jet_instr and jet_concat and uses the JETNOCASE collation, so the SQLite connection that runs it
 * must provide them.
 */
#include "core/jetsql.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tavrex {

// Wraps the text in single quotes and doubles each single quote inside, so it's becomes 'it''s'
// and empty text becomes ''.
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

namespace {

// ---------------------------------------------------------------------------
// Translator
// ---------------------------------------------------------------------------

struct Token {
    // Space holds a whole run of blanks as written, String holds a literal already requoted for
    // SQLite, Bracket holds a [name] with its brackets, and Op holds a one- or two-character
    // operator or any other single character.
    enum Kind { Space, Ident, Bracket, String, Number, Op } kind;
    QString text;
};

// Digits cannot start a name, so a leading digit always takes the number branch of tokenize().
bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isIdentPart(QChar c)
{
    // '$' counts as part of a name, so Left$ is a single token that the function table in
    // tokenRewrites() can match.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Turns the text between two '#' into a quoted 'YYYY-MM-DD[ HH:MM:SS]' literal, or returns empty
// text when it does not match the pattern. For example, "1/2/05 3:04 PM" gives month 1, day 2,
// year 2005 and hour 15, so the result is '2005-01-02 15:04:00'; missing seconds become 00.
QString jetDateLiteral(const QString &inner)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{1,4})[-/.](\d{1,2})[-/.](\d{1,4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([AaPp][Mm])?)?\s*$)"));
    const auto m = re.match(inner);
    if (!m.hasMatch())
        return {};
    int y, mo, d;
    // A four-digit first field means year-month-day order; any shorter first field is read as the
    // month.
    if (m.captured(1).size() == 4) {
        y = m.captured(1).toInt();
        mo = m.captured(2).toInt();
        d = m.captured(3).toInt();
    } else { // Jet reads m/d/y
        mo = m.captured(1).toInt();
        d = m.captured(2).toInt();
        y = m.captured(3).toInt();
        // Two-digit years pivot at 30, so 05 becomes 2005 and 75 becomes 1975.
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
        // 12 PM stays 12 and 12 AM becomes 0; a time with no AM/PM keeps its hour as written.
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

// Splits the statement so that joining the token texts gives back the input, except that text and
// date literals come back requoted. Every character lands in some token; an unclosed quote or
// bracket runs to the end of the text.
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
            // The opening quote is skipped. A doubled quote adds one quote to the value, so "a""b"
            // holds a"b and comes out as 'a"b'. A double-quoted string therefore reaches SQLite as
            // a literal, not a name.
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
            // A bracketed name is kept with its brackets, which SQLite also accepts as identifier
            // quotes; if the ']' is missing, the name runs to the end.
            while (i < n && s.at(i) != QLatin1Char(']'))
                ++i;
            if (i < n)
                ++i;
            out.push_back({Token::Bracket, s.mid(start, i - start)});
        } else if (c == QLatin1Char('#')) {
            // A date is read only when a closing '#' follows within 40 characters and its content
            // parses; otherwise the '#' is left as a lone operator and scanning goes on after it.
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
            // The exponent is taken only when digits follow it: 1e5 is one number, but 1e gives
            // the number 1 and then the name e.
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
            // Two-character operators are tried first, so that "<>" or ">=" forms one token that
            // the comparison list in literalComparisons() can match.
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

// Holds the token vector that every pass edits in place. Most passes remove tokens with blank(),
// which clears the text but keeps the slot, so positions already found stay valid; next() and
// prev() skip those emptied slots. Only concatenations(), selectInto() and
// moveOrderByBeforeUnion() insert tokens.
class Translator {
public:
    explicit Translator(std::vector<Token> t) : tok(std::move(t)) {}

    QString run()
    {
        // Semicolons go first so that text added "after the last token" by moveTopToLimit() and
        // moveOrderByBeforeUnion() lands before no ';'.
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

    // Matches a name token without regard to case. It returns false for any position past the end,
    // including size_t(-1), so callers can pass the result of next() or prev() without checking
    // it.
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
        // Returns size_t(-1) when no solid token comes before i.
        while (i-- > 0)
            if (tok[i].kind != Token::Space && !tok[i].text.isEmpty())
                return i;
        return size_t(-1);
    }
    void blank(size_t from, size_t to)
    {
        // The range is inclusive, and the token kinds are kept.
        for (size_t i = from; i <= to && i < tok.size(); ++i)
            tok[i].text.clear();
    }

    void dropTrailingSemicolons()
    {
        // Walks back from the end over blanks and clears each ';' it meets, so "x;;" loses both.
        // It stops at the first other token, so semicolons inside the text stay.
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
        // Skips only Space tokens, not emptied ones; no earlier pass has emptied any token by the
        // time this runs.
        const auto nextSolid = [this](size_t i) {
            while (i < tok.size() && tok[i].kind == Token::Space)
                ++i;
            return i;
        };
        for (size_t i = 0; i < tok.size(); ++i) {
            if (tok[i].kind != Token::String)
                continue;
            // Dates are String tokens too, so "#1/1/2000# = #1/2/2000#" also gets the collation on
            // its right side.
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
            // For example, 'P' = 'p' becomes 'P' = 'p' COLLATE JETNOCASE.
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
        // Keys are lower case. A name is renamed only when '(' follows it, and is skipped after a
        // '.', so a column called Left, or T.Left(, stays as written; Mid$( becomes substr(.
        for (size_t i = 0; i < tok.size(); ++i) {
            Token &t = tok[i];
            if (t.kind != Token::Ident)
                continue;
            const size_t p = prev(i);
            const bool qualified = p != size_t(-1) && isOp(p, ".");
            if (qualified)
                continue;
            // TRUE, FALSE and DISTINCTROW change only when they are not followed by '('.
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
        // Any '*' followed by AS and a name or bracket has everything from after the '*' through
        // that name cleared.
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
        // The scan starts after the SELECT, so for "(SELECT a FROM t) UNION ..." the inner SELECT
        // ends at its ')' and the outer one ends at UNION.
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
        // i must be a '('; counting starts there, so the '(' itself brings the depth to 1. Returns
        // tok.size() when the brackets are unbalanced.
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
        // Mirrors closingBracket(), starting at the ')' at i and walking back; returns size_t(-1)
        // when no match is found.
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
        // These words never count as operands, so FROM or IN ends a '&' operand, and "IN (...)" is
        // not taken for a function call.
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
        // These operators bind tighter than '&', including '\', '^' and MOD.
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
        // Steps over leading signs, then over one operand: a bracketed group, a name with its call
        // brackets, or a dotted chain of names. If an arithmetic operator follows, it carries on
        // past it. In "a & b + 1 & c", starting at the first '&', the operand is b, then + is
        // seen, and the result is the 1, since '&' is not arithmetic.
        size_t j = next(i);
        for (;;) {
            while (isOp(j, "-") || isOp(j, "+"))
                j = next(j);
            // Clamps to the last token when the text ends first.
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
        // Walks back over one operand and its arithmetic. A ')' pulls in its matching '(' and the
        // function name before it; dotted qualifiers are pulled in too.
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
            // When no operand ends before the operator, the operator is a sign: in "x = -a & b",
            // the token before '-' is '=', so the operand starts at '-'. A leading '*' or '/' is
            // left out.
            if (!endsOperand(prev(before)))
                return (isOp(before, "-") || isOp(before, "+")) ? before : j;
            j = prev(before);
        }
    }

    // a & b & c -> jet_concat(a, b, c): Jet's '&' takes Null for empty text.
    void concatenations()
    {
        // Each '&' in a chain becomes ',' and the whole chain is wrapped, so "a & b & c" becomes
        // "jet_concat(a , b , c)".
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
            // The ')' goes in first, so that first is still correct for the two inserts at the
            // front; those two shift the chain's last token to last + 2. The loop's ++i then
            // resumes at the inserted ')'.
            tok.insert(tok.begin() + qsizetype(last) + 1, Token{Token::Op, QStringLiteral(")")});
            tok.insert(tok.begin() + qsizetype(first), Token{Token::Op, QStringLiteral("(")});
            tok.insert(tok.begin() + qsizetype(first), Token{Token::Ident, QStringLiteral("jet_concat")});
            i = last + 2;
        }
    }

    // Position of the first token after SELECT [DISTINCT|ALL] [TOP n [PERCENT]].
    size_t selectListStart(size_t select) const
    {
        // TOP is skipped only when a number follows it, matching the test in moveTopToLimit().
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
        // Items split at commas on the select's own level, up to FROM, INTO or selectEnd(). A
        // bracketed group is jumped whole, so commas inside calls do not split; an empty item, as
        // after a stray comma, is not recorded. *fromAt receives the position of FROM/INTO, or the
        // end.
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
        // The collation is added only when the literal stands alone, or is followed by AS, by a
        // single bare alias name, or by a bracketed alias. By this point a literal joined by '&'
        // already sits inside jet_concat(...), so it is not tagged: 'A' AS k becomes 'A' COLLATE
        // JETNOCASE AS k.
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
        // Emptied tokens add nothing, and the result is trimmed.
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
        // SELECTs are handled last to first. The text added here only grows existing tokens, so no
        // position shifts, and an outer SELECT that copies text with textOf() gets its subqueries
        // already rewritten. For example, "SELECT TOP 2 a FROM t ORDER BY b DESC" gains the clause
        // LIMIT (SELECT count(*) FROM (SELECT rank() OVER (ORDER BY jet_k1 DESC) AS jet_rank FROM
        // (SELECT a, b AS jet_k1 FROM t)) WHERE jet_rank <= 2).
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
            // TOP n [PERCENT] is cleared in every case, even when no LIMIT is added below.
            blank(j, percent ? next(n) : n);
            // The LIMIT is appended to the last solid token before the select's end, so in a
            // subquery it lands inside its brackets, before the ')' or the UNION.
            const size_t lastToken = prev(end);
            if (lastToken == size_t(-1))
                continue;
            if (order == end && !percent) {
                tok[lastToken].text += QStringLiteral(" LIMIT ") + count + QLatin1Char(' ');
                continue;
            }
            // With no FROM or no result items there is nothing to rank: a plain count gets a plain
            // LIMIT, and a PERCENT is simply dropped.
            if (from >= end || items.empty()) {
                if (!percent)
                    tok[lastToken].text += QStringLiteral(" LIMIT ") + count + QLatin1Char(' ');
                continue;
            }
            // Result column expressions and aliases, for ORDER BY terms that name them.
            QStringList expressions;
            QHash<QString, QString> aliases;
            for (const auto &[first, last] : items) {
                // A trailing name after AS, or straight after an operand, and not after a '.', is
                // an alias. So price*2 AS p maps p to price*2, while T.x has no alias.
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
                // k runs up to end itself, so the last term is closed there. A lone number picks
                // that result column (ORDER BY 2 takes the second expression), and a lone name
                // that matches an alias takes the aliased expression; any other term is used as
                // written. ASC/DESC moves to the rank order, and each key is added to the ranked
                // rows as jet_kN.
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
            // The rows stop before ORDER BY; the statement keeps its own ORDER BY, and only the
            // LIMIT is new.
            rows += QLatin1Char(' ') + textOf(from, order < end ? order - 1 : end - 1);
            // With no sort keys, which only happens with PERCENT, row_number() counts rows with no
            // ties.
            const QString rank = keyOrder.isEmpty()
                                     ? QStringLiteral("row_number() OVER ()")
                                     : QStringLiteral("rank() OVER (ORDER BY ") + keyOrder.join(QStringLiteral(", "))
                                           + QLatin1Char(')');
            QString limit = QStringLiteral(" LIMIT (SELECT count(*) FROM (SELECT ") + rank + QStringLiteral(" AS jet_rank");
            if (percent)
                limit += QStringLiteral(", count(*) OVER () AS jet_total");
            limit += QStringLiteral(" FROM (") + rows + QStringLiteral(")) WHERE ");
            // With 10 rows and TOP 25 PERCENT, the ranks r that satisfy r - 1 < 2.5 are 1 to 3:
            // the rounded-up 3 rows, plus any rows tied with the third.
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
        // Acts only when the statement starts with DROP TABLE and a name with no '.' after it, so
        // a schema-qualified name stays as written; t becomes IF EXISTS temp.t.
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
        // Only a statement that starts with SELECT and has INTO before any FROM on its own level
        // is changed: "SELECT a INTO x FROM t" becomes "CREATE TEMP TABLE x AS SELECT a FROM t".
        // INTO inside brackets, or after FROM, is left alone.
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
                // INTO and the name are cleared, and the CREATE text goes in as one token before
                // the SELECT.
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
        // Only the first ORDER BY on the outer level is taken, and it moves only when a UNION
        // follows it.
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
        // The clause runs from ORDER BY to the next UNION; it is cleared there and appended at the
        // end with its table qualifiers removed. "SELECT a FROM t ORDER BY t.a UNION SELECT a FROM
        // u" becomes "SELECT a FROM t UNION SELECT a FROM u ORDER BY a".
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
        // This insert comes after the push_back, so that token's position is unaffected, and it
        // keeps UNION apart from the token before the cleared clause.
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
    // i is the position just after a closing quote. The operator is any run of '=', '<', '>' and
    // '!', and the literal may open with either quote.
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
    // Any single-quoted literal is skipped, and a doubled quote just ends one literal and opens
    // the next. A double quote, '#', '&', ';' or '$', a "* AS", or a literal compared with another
    // literal sends the text to the full pass. Whole runs of name characters are compared with the
    // word list only at lengths 3, 4, 5 and 11, the lengths of those words, so "leftover" does not
    // match.
    static const char *const words[] = {"top", "into", "union", "left", "right", "mid", "instr",
                                        "true", "false", "drop", "distinctrow"};
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'')) {
            // An unclosed quote runs to the end, and the check after it then finds nothing.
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

// Looks the text up in the cache under the mutex first. The lock is released while translating, so
// two threads may both translate the same new text; the second insert just replaces the first.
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
    // Past 20000 entries, the whole cache is emptied at once.
    if (cache.size() > 20000)
        cache.clear();
    cache.insert(jetSql, out);
    return out;
}

} // namespace tavrex
