/*
 * Holds the type-ahead dictionary as one UTF-8 byte buffer plus a vector of small rows that
 * address it. load reads the table twice, first in NAGYNEV index order to learn each rowid's
 * position and then in NEV order. It then orders rows by collation rank and index position,
 * numbers the DISTINCT groups, and inverts the positions into m_byUpperName. entries
 * binary-searches m_byUpperName for the prefix range, filters by folded prefix or LIKE, keeps the
 * first row of each group through generation stamps, and sorts by row number. accentFreeEntries
 * builds its plain copy of NAGYNEV on first use; both queries, though const, update mutable
 * members.
 */
#include "drugs/typeaheadindex.h"

#include "core/jetfunctions.h"
#include "core/jetsql.h"
#include "core/rowreader.h"
#include "core/textutil.h"
#include "core/utf8codepoints.h"

#include <QHash>

#include <algorithm>
#include <climits>

namespace tavrex {

namespace {

// Letter case folding as LIKE does it.
inline char32_t foldLetter(char32_t c)
{
    // ASCII takes the quick path, where only A to Z change ('A' 0x41 becomes 'a' 0x61). Other code
    // points use Unicode case folding, e.g. U+00C9 'É' becomes U+00E9 'é'.
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

// The next code point of UTF-8 text (a broken sequence reads as U+FFFD).
inline char32_t nextCodePoint(const char *&p, const char *end)
{
    // The decoder reads unsigned bytes and advances its own pointer; the cast back moves p by the
    // same number of bytes.
    auto *u = reinterpret_cast<const unsigned char *>(p);
    const char32_t cp = nextUtf8CodePoint(u, reinterpret_cast<const unsigned char *>(end));
    p = reinterpret_cast<const char *>(u);
    return cp;
}

std::u32string foldedText(QByteArrayView s)
{
    std::u32string out;
    // Each code point takes at least one byte, so the byte count bounds the result's length.
    out.reserve(size_t(s.size()));
    const char *p = s.data(), *end = p + s.size();
    while (p < end)
        out.push_back(foldLetter(nextCodePoint(p, end)));
    return out;
}

// True when text begins with the folded prefix, letters compared folded.
bool foldedStartsWith(QByteArrayView text, const std::u32string &prefix)
{
    // An empty prefix matches any text, including an empty one.
    const char *p = text.data(), *end = p + text.size();
    for (const char32_t want : prefix) {
        if (p >= end)
            return false;
        const auto c = static_cast<unsigned char>(*p);
        // An ASCII byte is a whole code point, so it is folded directly without the decoder.
        const char32_t got = c < 0x80 ? (++p, foldLetter(c)) : foldLetter(nextCodePoint(p, end));
        if (got != want)
            return false;
    }
    return true;
}

// True when the two texts fold to the same letters: every comparison and
// match of the index then gives the same for either.
bool foldAlike(QByteArrayView a, QByteArrayView b)
{
    const char *p = a.data(), *pe = p + a.size();
    const char *q = b.data(), *qe = q + b.size();
    // Decodes both texts in step, and both must end together: "ABC" and "abcd" are not alike.
    while (p < pe && q < qe)
        if (foldLetter(nextCodePoint(p, pe)) != foldLetter(nextCodePoint(q, qe)))
            return false;
    return p == pe && q == qe;
}

// NULL before every text, as in the index.
int compareUpper(bool nullA, QByteArrayView a, QByteArrayView b)
{
    // A NULL upper name sorts below every value, as NULLs come first in SQLite's "order by
    // NAGYNEV", so lower_bound passes over the NULL rows at the front.
    return nullA ? -1 : jetCompareUtf8(a, b);
}

} // namespace

int typeAheadItemType(const RowValue &type)
{
    bool ok = false;
    // Example: " 12 " gives 12 and "x" gives 0.
    const int t = type.toString().trimmed().toInt(&ok);
    return ok ? t : 0;
}

void TypeAheadIndex::clear()
{
    // m_table is kept, so a later load reads the same table; m_generation is reset by load
    // instead.
    m_text = {};
    m_rows = {};
    m_byUpperName = {};
    m_plainText = {};
    m_plainAt = {};
    m_seen = {};
    m_loaded = false;
    m_groups = 0;
}

TypeAheadEntry TypeAheadIndex::entry(const Row &row) const
{
    // A NULL KERESO gives a null QString key; NEV is converted whatever its null flag.
    return {string(row.nev), row.itemType, row.keresoNull ? QString() : string(row.kereso)};
}

bool TypeAheadIndex::load(Database *db, QString *error, const std::atomic<bool> *cancel)
{
    // Cleared first, so every early return below leaves the index empty and unloaded.
    clear();
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    // The flag is only polled, so a relaxed read is enough; it is checked once every 4096 rows.
    const auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    if (!db)
        return fail(QStringLiteral("Database is not open"));

    // The order of the NAGYNEV index (what a range lookup on it visits): the
    // index alone answers it, rowids in index order.
    std::vector<std::pair<qint64, int>> scanPosOf; // (rowid, position), by rowid
    {
        // Ties on NAGYNEV are broken by rowid, which gives each row exactly one position;
        // scanPosOf records each row's rowid and position.
        RowReader scan(db, QStringLiteral("select rowid from ") + m_table + QStringLiteral(" order by NAGYNEV, rowid"));
        if (!scan.isValid())
            return fail(scan.error());
        for (int pos = 0; scan.next(); ++pos) {
            scanPosOf.emplace_back(scan.integer(0), pos);
            if ((pos & 0xFFF) == 0 && cancelled())
                return fail(QStringLiteral("Cancelled"));
        }
        if (!scan.error().isEmpty())
            return fail(scan.error());
    }
    // Sorted by rowid so that the second read can find a row's position by binary search.
    std::sort(scanPosOf.begin(), scanPosOf.end());

    // The rows in name order, read once; what only the load needs stays beside them.
    struct Loading {
        int scanPos = 0;
        int nameRank = 0; // position of the name in the collation order (equal names share it)
        int typeId = 0;   // TIPUS as DISTINCT tells them apart: 0 for NULL, else its text's number
        bool nevNull = false;
    };
    std::string text;
    const auto append = [&text](QByteArrayView bytes) {
        // Every text is appended to the shared buffer and addressed by a 32-bit offset and length.
        const Text t{quint32(text.size()), quint32(bytes.size())};
        text.append(bytes.data(), size_t(bytes.size()));
        return t;
    };
    const auto view = [&text](Text t) { return QByteArrayView(text.data() + t.at, qsizetype(t.size)); };
    // Type texts are numbered from 1 in the order first seen, and NULL stays 0. Texts that differ
    // only in blanks get different ids, although typeAheadItemType gives them the same number.
    QHash<QString, int> typeIds;
    std::vector<Row> rows;
    std::vector<Loading> extra;
    rows.reserve(scanPosOf.size());
    extra.reserve(scanPosOf.size());
    {
        RowReader q(db, QStringLiteral("select NEV, TIPUS, KERESO, NAGYNEV, rowid from ") + m_table
                                  + QStringLiteral(" order by NEV"));
        if (!q.isValid())
            return fail(q.error());
        while (q.next()) {
            Row row;
            Loading more;
            // NEV's null flag is kept apart because its bytes are appended either way; the flag
            // stops a NULL name from ranking equal to an empty one.
            more.nevNull = q.isNull(0);
            row.nev = append(q.utf8(0));
            const RowValue type(q, 1);
            if (!type.isNull()) {
                const QString typeText = type.toString();
                auto known = typeIds.constFind(typeText);
                if (known == typeIds.cend())
                    known = typeIds.insert(typeText, int(typeIds.size()) + 1);
                more.typeId = known.value();
            }
            row.itemType = typeAheadItemType(type);
            row.keresoNull = q.isNull(2);
            row.kereso = append(q.utf8(2));
            row.nagynevNull = q.isNull(3);
            if (!row.nagynevNull) {
                // The upper-case name mostly folds to the name itself: then
                // the name stands for it (the same comparisons, no copy).
                const QByteArrayView upper = q.utf8(3);
                // Only a non-NULL name may stand in for the upper name; otherwise the upper-case
                // bytes are copied.
                row.nagynev = !more.nevNull && foldAlike(view(row.nev), upper) ? row.nev : append(upper);
            }
            const qint64 rowid = q.integer(4);
            // The pair (rowid, INT_MIN) sorts before every pair with that rowid, so lower_bound
            // lands on that rowid's entry when there is one.
            const auto at = std::lower_bound(scanPosOf.begin(), scanPosOf.end(), std::make_pair(rowid, INT_MIN));
            // A rowid the first scan did not return takes its position in this read instead.
            more.scanPos = (at != scanPosOf.end() && at->first == rowid) ? at->second : int(rows.size());
            rows.push_back(row);
            extra.push_back(more);
            // The check runs after the push, so the first one comes at 4096 rows.
            if ((rows.size() & 0xFFF) == 0 && cancelled())
                return fail(QStringLiteral("Cancelled"));
        }
        if (!q.error().isEmpty())
            return fail(q.error());
    }
    // Frees the position map before the sorting below.
    scanPosOf = {};
    const int n = int(rows.size());

    // Names the collation holds equal share a rank.
    int rank = 0;
    // Only neighbouring rows are compared, so ranks are right only when the statement's NEV order
    // puts names the collation holds equal next to each other. Example: if rows 0 and 1 compare
    // equal and row 2 differs, the ranks are 0, 0 and 1.
    for (int r = 0; r < n; ++r) {
        if (r > 0) {
            const Row &a = rows[size_t(r - 1)], &b = rows[size_t(r)];
            if (extra[size_t(r - 1)].nevNull != extra[size_t(r)].nevNull
                || jetCompareUtf8(view(a.nev), view(b.nev)) != 0)
                ++rank;
        }
        extra[size_t(r)].nameRank = rank;
    }
    // Output order: name, then the index order among equal names.
    std::vector<int> order(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r)
        order[size_t(r)] = r;
    // The sort is stable, so rows tied on both rank and index position keep their read order.
    std::stable_sort(order.begin(), order.end(), [&extra](int a, int b) {
        const Loading &x = extra[size_t(a)], &y = extra[size_t(b)];
        return x.nameRank != y.nameRank ? x.nameRank < y.nameRank : x.scanPos < y.scanPos;
    });
    {
        std::vector<Row> sorted;
        std::vector<Loading> sortedExtra;
        sorted.reserve(size_t(n));
        sortedExtra.reserve(size_t(n));
        for (const int r : order) {
            sorted.push_back(rows[size_t(r)]);
            sortedExtra.push_back(extra[size_t(r)]);
        }
        rows = std::move(sorted);
        extra = std::move(sortedExtra);
    }
    order = {};

    // DISTINCT: equal name, type and key (texts by the collation).
    int groups = 0;
    // Each run of equal rank is one block. A row joins the group of the first earlier row in its
    // block that has the same type id, the same KERESO null flag and a KERESO equal by the
    // collation; otherwise it opens a new group. Groups are numbered in row order, and the search
    // grows with the square of the block's length.
    for (int start = 0; start < n;) {
        int end = start;
        while (end < n && extra[size_t(end)].nameRank == extra[size_t(start)].nameRank)
            ++end;
        for (int r = start; r < end; ++r) {
            Row &row = rows[size_t(r)];
            const Loading &more = extra[size_t(r)];
            row.group = -1;
            for (int o = start; o < r; ++o) {
                const Row &other = rows[size_t(o)];
                if (extra[size_t(o)].typeId == more.typeId && other.keresoNull == row.keresoNull
                    && jetCompareUtf8(view(other.kereso), view(row.kereso)) == 0) {
                    row.group = other.group;
                    break;
                }
            }
            if (row.group < 0)
                row.group = groups++;
        }
        start = end;
    }

    // Inverts scanPos: entry p of m_byUpperName is the row whose position in the NAGYNEV index
    // order is p.
    m_byUpperName.assign(size_t(n), 0);
    for (int r = 0; r < n; ++r)
        m_byUpperName[size_t(extra[size_t(r)].scanPos)] = r;
    // Frees the spare capacity left over from reserving and appending.
    text.shrink_to_fit();
    m_text = std::move(text);
    m_rows = std::move(rows);
    m_groups = groups;
    // One stamp per group, all 0. entries raises m_generation before stamping, so no group starts
    // out marked.
    m_seen.assign(size_t(groups), 0);
    m_generation = 0;
    m_loaded = true;
    return true;
}

QString TypeAheadIndex::upperName(int row) const
{
    const Row &r = m_rows[size_t(row)];
    return r.nagynevNull ? QString() : string(r.nagynev);
}

QVector<TypeAheadEntry> TypeAheadIndex::accentFreeEntries(const QString &text, int max) const
{
    QVector<TypeAheadEntry> out;
    // Both sides go through plainFolded, the search text after trimming; a text that folds to
    // nothing returns no entries.
    const QByteArray wanted = plainFolded(text.trimmed()).toUtf8();
    if (!m_loaded || wanted.isEmpty() || max <= 0)
        return out;
    // The plain copy is built when its size does not fit the rows, as after a load. A NULL NAGYNEV
    // leaves an empty span, which matches no non-empty text.
    if (m_plainAt.size() != m_rows.size() + 1) {
        m_plainText.clear();
        m_plainAt.clear();
        m_plainAt.reserve(m_rows.size() + 1);
        m_plainAt.push_back(0);
        for (const Row &row : m_rows) {
            if (!row.nagynevNull)
                m_plainText += plainFolded(string(row.nagynev)).toStdString();
            m_plainAt.push_back(quint32(m_plainText.size()));
        }
        m_plainText.shrink_to_fit();
    }
    QStringList names;
    // A linear pass in name order that stops as soon as max entries are kept.
    for (size_t r = 0; r < m_rows.size() && out.size() < max; ++r) {
        const Row &row = m_rows[r];
        const QByteArrayView plain(m_plainText.data() + m_plainAt[r], qsizetype(m_plainAt[r + 1] - m_plainAt[r]));
        if (row.nagynevNull || !plain.startsWith(wanted))
            continue;
        const QString name = string(row.nev);
        // Names equal without regard to case are offered once, taking the first in name order; the
        // check is linear over the names kept so far.
        if (names.contains(name, Qt::CaseInsensitive))
            continue;
        names << name;
        out.push_back(entry(row));
    }
    return out;
}

QVector<TypeAheadEntry> TypeAheadIndex::entries(const QString &upperText) const
{
    QVector<TypeAheadEntry> out;
    if (!m_loaded || upperText.isEmpty())
        return out;
    // The LIKE pattern is the text followed by '%', as in the statement the index answers.
    const QByteArray pattern = (upperText + QLatin1Char('%')).toUtf8();
    qsizetype cut = upperText.size();
    // Everything before the first wildcard is a literal prefix that bounds the index range.
    // Example: "AB%C" gives cut 2 and prefix "AB", while "ABC" keeps cut 3 and makes plainPrefix
    // true.
    for (qsizetype i = 0; i < upperText.size(); ++i) {
        if (upperText[i] == QLatin1Char('%') || upperText[i] == QLatin1Char('_')) {
            cut = i;
            break;
        }
    }
    const QByteArray prefix = upperText.left(cut).toUtf8();
    const bool plainPrefix = cut == upperText.size();

    // Candidates: the index range of the prefix (every name that can match).
    auto lo = m_byUpperName.begin(), hi = m_byUpperName.end();
    if (!prefix.isEmpty()) {
        // Any name beginning with prefix sorts below prefix followed by U+10FFFF, the highest code
        // point, so the rows from lo to hi cover all of them. With an empty prefix, as for "%X",
        // the whole index is scanned.
        const QByteArray after = prefix + QString::fromUcs4(U"\U0010FFFF", 1).toUtf8();
        const auto below = [this](int r, const QByteArray &v) {
            const Row &row = m_rows[size_t(r)];
            return compareUpper(row.nagynevNull, text(row.nagynev), v) < 0;
        };
        lo = std::lower_bound(m_byUpperName.begin(), m_byUpperName.end(), prefix, below);
        hi = std::lower_bound(lo, m_byUpperName.end(), after, below);
    }

    // Each call stamps groups with a new generation, so m_seen needs no clearing between calls.
    // When the counter wraps to 0, every stamp is zeroed and counting restarts at 1, so no old
    // stamp equals the current generation.
    if (++m_generation == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_generation = 1;
    }
    const std::u32string folded = foldedText(prefix);
    std::vector<int> matched;
    for (auto it = lo; it != hi; ++it) {
        const Row &row = m_rows[size_t(*it)];
        if (row.nagynevNull)
            continue;
        // Without a wildcard, a folded prefix test gives the LIKE answer more cheaply; otherwise
        // the full LIKE is evaluated.
        const bool match = plainPrefix ? foldedStartsWith(text(row.nagynev), folded)
                                       : jetLikeUtf8(pattern, text(row.nagynev));
        // Since the walk is in index order, the first matching row of each group is kept and later
        // rows of that group are skipped.
        if (!match || m_seen[size_t(row.group)] == m_generation)
            continue;
        m_seen[size_t(row.group)] = m_generation;
        matched.push_back(*it);
    }
    // Sorting by row number gives name order, and rows with equal names sit in index order, so the
    // result follows the statement's order.
    std::sort(matched.begin(), matched.end());
    out.reserve(qsizetype(matched.size()));
    for (const int r : matched)
        out.push_back(entry(m_rows[size_t(r)]));
    return out;
}

} // namespace tavrex
