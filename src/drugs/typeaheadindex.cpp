#include "drugs/typeaheadindex.h"

#include "core/jetsql.h"
#include "core/textutil.h"

#include <algorithm>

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

void TypeAheadIndex::clear()
{
    m_rows.clear();
    m_byUpperName.clear();
    m_seen.clear();
    m_loaded = false;
    m_groups = 0;
}

bool TypeAheadIndex::load(Database *db, QString *error)
{
    clear();
    if (!db) {
        if (error)
            *error = QStringLiteral("Database is not open");
        return false;
    }
    // The order of the NAGYNEV index (what a range lookup on it visits).
    Query scan(db);
    if (!scan.open(QStringLiteral("select rowid from ") + m_table + QStringLiteral(" order by NAGYNEV, rowid"))) {
        if (error)
            *error = scan.lastError();
        return false;
    }
    QHash<qlonglong, int> scanPosOf;
    scanPosOf.reserve(scan.recordCount());
    for (int row = 0, n = scan.recordCount(); row < n; ++row)
        scanPosOf.insert(scan.value(row, 0).toLongLong(), row);
    scan.close();

    Query q(db);
    if (!q.open(QStringLiteral("select NEV, TIPUS, KERESO, NAGYNEV, rowid from ") + m_table
                + QStringLiteral(" order by NEV"))) {
        if (error)
            *error = q.lastError();
        return false;
    }
    const int n = q.recordCount();
    std::vector<Row> rows(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) {
        Row &row = rows[size_t(r)];
        const QVariant nev = q.value(r, 0), type = q.value(r, 1), kereso = q.value(r, 2), upper = q.value(r, 3);
        row.nev = nev.toString();
        row.nevNull = nev.isNull();
        row.typeText = type.toString();
        row.typeNull = type.isNull();
        bool ok = false;
        const int t = row.typeText.trimmed().toInt(&ok);
        row.itemType = ok ? t : 0;
        row.kereso = kereso.toString();
        row.keresoNull = kereso.isNull();
        row.nagynev = upper.toString();
        row.nagynevNull = upper.isNull();
        row.scanPos = scanPosOf.value(q.value(r, 4).toLongLong(), r);
    }
    q.close();

    // Names the collation holds equal share a rank.
    int rank = 0;
    for (int r = 0; r < n; ++r) {
        if (r > 0) {
            const Row &a = rows[size_t(r - 1)], &b = rows[size_t(r)];
            if (a.nevNull != b.nevNull || jetCompare(a.nev, b.nev) != 0)
                ++rank;
        }
        rows[size_t(r)].nameRank = rank;
    }
    // Output order: name, then the index order among equal names.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        return a.nameRank != b.nameRank ? a.nameRank < b.nameRank : a.scanPos < b.scanPos;
    });
    // DISTINCT: equal name, type and key (texts by the collation).
    int groups = 0;
    for (int start = 0; start < n;) {
        int end = start;
        while (end < n && rows[size_t(end)].nameRank == rows[size_t(start)].nameRank)
            ++end;
        for (int r = start; r < end; ++r) {
            Row &row = rows[size_t(r)];
            row.group = -1;
            for (int o = start; o < r; ++o) {
                const Row &other = rows[size_t(o)];
                if (other.typeNull == row.typeNull && other.typeText == row.typeText
                    && other.keresoNull == row.keresoNull && jetCompare(other.kereso, row.kereso) == 0) {
                    row.group = other.group;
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
        m_byUpperName[size_t(rows[size_t(r)].scanPos)] = r;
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
