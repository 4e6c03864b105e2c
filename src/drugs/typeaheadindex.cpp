#include "drugs/typeaheadindex.h"

#include "core/jetsql.h"
#include "core/rowreader.h"
#include "core/textutil.h"

#include <algorithm>
#include <climits>

namespace tavrex {

namespace {

// Letter case folding as LIKE does it.
inline char32_t foldLetter(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

std::u32string foldedText(const QString &s)
{
    std::u32string out;
    const QList<uint> cps = s.toUcs4();
    out.reserve(size_t(cps.size()));
    for (uint c : cps)
        out.push_back(foldLetter(char32_t(c)));
    return out;
}

// True when text begins with the folded prefix, letters compared folded.
bool foldedStartsWith(const QString &text, const std::u32string &prefix)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (const char32_t p : prefix) {
        if (i >= n)
            return false;
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        ++i;
        if (foldLetter(c) != p)
            return false;
    }
    return true;
}

// NULL before every text, as in the index.
int compareUpper(bool nullA, const QString &a, const QString &b)
{
    return nullA ? -1 : jetCompare(a, b);
}

} // namespace

int typeAheadItemType(const RowValue &type)
{
    bool ok = false;
    const int t = type.toString().trimmed().toInt(&ok);
    return ok ? t : 0;
}

void TypeAheadIndex::clear()
{
    m_rows.clear();
    m_byUpperName.clear();
    m_seen.clear();
    m_loaded = false;
    m_groups = 0;
}

bool TypeAheadIndex::load(Database *db, QString *error, const std::atomic<bool> *cancel)
{
    clear();
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    const auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    if (!db)
        return fail(QStringLiteral("Database is not open"));

    // The order of the NAGYNEV index (what a range lookup on it visits): the
    // index alone answers it, rowids in index order.
    std::vector<std::pair<qint64, int>> scanPosOf; // (rowid, position), by rowid
    {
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
    std::sort(scanPosOf.begin(), scanPosOf.end());

    // The rows in name order, read once; what only the load needs stays beside them.
    struct Loading {
        QString typeText;
        int scanPos = 0;
        int nameRank = 0; // position of the name in the collation order (equal names share it)
        bool nevNull = false;
        bool typeNull = false;
        bool keresoNull = false;
    };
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
            row.nev = q.text(0);
            more.nevNull = q.isNull(0);
            const RowValue type(q, 1);
            more.typeNull = type.isNull();
            more.typeText = type.toString();
            row.itemType = typeAheadItemType(type);
            row.kereso = q.text(2);
            more.keresoNull = q.isNull(2);
            row.nagynevNull = q.isNull(3);
            if (!row.nagynevNull) {
                // The upper-case name mostly folds to the name itself: then
                // the name stands for it (the same comparisons, no copy).
                const QString upper = q.text(3);
                row.nagynev = (!more.nevNull && row.nev.size() == upper.size()
                               && foldedStartsWith(upper, foldedText(row.nev)))
                                  ? row.nev
                                  : upper;
            }
            const qint64 rowid = q.integer(4);
            const auto at = std::lower_bound(scanPosOf.begin(), scanPosOf.end(), std::make_pair(rowid, INT_MIN));
            more.scanPos = (at != scanPosOf.end() && at->first == rowid) ? at->second : int(rows.size());
            rows.push_back(std::move(row));
            extra.push_back(std::move(more));
            if ((rows.size() & 0xFFF) == 0 && cancelled())
                return fail(QStringLiteral("Cancelled"));
        }
        if (!q.error().isEmpty())
            return fail(q.error());
    }
    scanPosOf = {};
    const int n = int(rows.size());

    // Names the collation holds equal share a rank.
    int rank = 0;
    for (int r = 0; r < n; ++r) {
        if (r > 0) {
            const Row &a = rows[size_t(r - 1)], &b = rows[size_t(r)];
            if (extra[size_t(r - 1)].nevNull != extra[size_t(r)].nevNull || jetCompare(a.nev, b.nev) != 0)
                ++rank;
        }
        extra[size_t(r)].nameRank = rank;
    }
    // Output order: name, then the index order among equal names.
    std::vector<int> order(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r)
        order[size_t(r)] = r;
    std::stable_sort(order.begin(), order.end(), [&extra](int a, int b) {
        const Loading &x = extra[size_t(a)], &y = extra[size_t(b)];
        return x.nameRank != y.nameRank ? x.nameRank < y.nameRank : x.scanPos < y.scanPos;
    });
    std::vector<Row> sorted;
    std::vector<Loading> sortedExtra;
    sorted.reserve(size_t(n));
    sortedExtra.reserve(size_t(n));
    for (const int r : order) {
        sorted.push_back(std::move(rows[size_t(r)]));
        sortedExtra.push_back(std::move(extra[size_t(r)]));
    }
    rows = std::move(sorted);
    extra = std::move(sortedExtra);

    // DISTINCT: equal name, type and key (texts by the collation).
    int groups = 0;
    for (int start = 0; start < n;) {
        int end = start;
        while (end < n && extra[size_t(end)].nameRank == extra[size_t(start)].nameRank)
            ++end;
        for (int r = start; r < end; ++r) {
            Row &row = rows[size_t(r)];
            const Loading &more = extra[size_t(r)];
            row.group = -1;
            for (int o = start; o < r; ++o) {
                const Loading &other = extra[size_t(o)];
                if (other.typeNull == more.typeNull && other.typeText == more.typeText
                    && other.keresoNull == more.keresoNull && jetCompare(rows[size_t(o)].kereso, row.kereso) == 0) {
                    row.group = rows[size_t(o)].group;
                    break;
                }
            }
            if (row.group < 0)
                row.group = groups++;
        }
        start = end;
    }

    m_byUpperName.assign(size_t(n), 0);
    for (int r = 0; r < n; ++r)
        m_byUpperName[size_t(extra[size_t(r)].scanPos)] = r;
    rows.shrink_to_fit();
    m_rows = std::move(rows);
    m_groups = groups;
    m_seen.assign(size_t(groups), 0);
    m_generation = 0;
    m_loaded = true;
    return true;
}

QVector<TypeAheadEntry> TypeAheadIndex::accentFreeEntries(const QString &text, int max) const
{
    QVector<TypeAheadEntry> out;
    const QString wanted = plainFolded(text.trimmed());
    if (!m_loaded || wanted.isEmpty() || max <= 0)
        return out;
    if (m_plainNames.size() != m_rows.size()) {
        m_plainNames.clear();
        m_plainNames.reserve(m_rows.size());
        for (const Row &row : m_rows)
            m_plainNames.push_back(row.nagynevNull ? QString() : plainFolded(row.nagynev));
    }
    QStringList names;
    for (size_t r = 0; r < m_rows.size() && out.size() < max; ++r) {
        const Row &row = m_rows[r];
        if (row.nagynevNull || !m_plainNames[r].startsWith(wanted))
            continue;
        if (names.contains(row.nev, Qt::CaseInsensitive))
            continue;
        names << row.nev;
        out.push_back({row.nev, row.itemType, row.kereso});
    }
    return out;
}

QVector<TypeAheadEntry> TypeAheadIndex::entries(const QString &upperText) const
{
    QVector<TypeAheadEntry> out;
    if (!m_loaded || upperText.isEmpty())
        return out;
    const QString pattern = upperText + QLatin1Char('%');
    qsizetype cut = upperText.size();
    for (qsizetype i = 0; i < upperText.size(); ++i) {
        if (upperText[i] == QLatin1Char('%') || upperText[i] == QLatin1Char('_')) {
            cut = i;
            break;
        }
    }
    const QString prefix = upperText.left(cut);
    const bool plainPrefix = cut == upperText.size();

    // Candidates: the index range of the prefix (every name that can match).
    auto lo = m_byUpperName.begin(), hi = m_byUpperName.end();
    if (!prefix.isEmpty()) {
        const QString after = prefix + QString::fromUcs4(U"\U0010FFFF", 1);
        lo = std::lower_bound(m_byUpperName.begin(), m_byUpperName.end(), prefix, [this](int r, const QString &v) {
            const Row &row = m_rows[size_t(r)];
            return compareUpper(row.nagynevNull, row.nagynev, v) < 0;
        });
        hi = std::lower_bound(lo, m_byUpperName.end(), after, [this](int r, const QString &v) {
            const Row &row = m_rows[size_t(r)];
            return compareUpper(row.nagynevNull, row.nagynev, v) < 0;
        });
    }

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
        const bool match = plainPrefix ? foldedStartsWith(row.nagynev, folded) : jetLike(pattern, row.nagynev);
        if (!match || m_seen[size_t(row.group)] == m_generation)
            continue;
        m_seen[size_t(row.group)] = m_generation;
        matched.push_back(*it);
    }
    std::sort(matched.begin(), matched.end());
    out.reserve(qsizetype(matched.size()));
    for (const int r : matched) {
        const Row &row = m_rows[size_t(r)];
        out.push_back({row.nev, row.itemType, row.kereso});
    }
    return out;
}

} // namespace tavrex
