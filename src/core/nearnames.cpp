#include "core/nearnames.h"

#include "core/textutil.h"

#include <QChar>

#include <algorithm>
#include <numeric>

namespace tavrex {

namespace {

constexpr int MaxSharedStart = 255;

bool isWordCharacter(char16_t c)
{
    return QChar(c).isLetterOrNumber();
}

// The length of the common start of a and b, from position from on (both
// are known to agree before it), at most MaxSharedStart.
int commonStart(std::u16string_view a, std::u16string_view b, int from)
{
    const size_t n = std::min({a.size(), b.size(), size_t(MaxSharedStart)});
    size_t i = size_t(from);
    while (i < n && a[i] == b[i])
        ++i;
    return int(i);
}

// The last row of the optimal string alignment table of a against b: the
// distance of a to every prefix of b (the whole b last).
std::vector<int> lastRow(std::u16string_view a, std::u16string_view b)
{
    const size_t n = a.size(), m = b.size();
    std::vector<int> d((n + 1) * (m + 1));
    const auto at = [&d, m](size_t i, size_t j) -> int & { return d[i * (m + 1) + j]; };
    for (size_t i = 0; i <= n; ++i)
        at(i, 0) = int(i);
    for (size_t j = 0; j <= m; ++j)
        at(0, j) = int(j);
    for (size_t i = 1; i <= n; ++i)
        for (size_t j = 1; j <= m; ++j) {
            int v = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + (a[i - 1] == b[j - 1] ? 0 : 1)});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                v = std::min(v, at(i - 2, j - 2) + 1);
            at(i, j) = v;
        }
    return std::vector<int>(d.end() - std::ptrdiff_t(m + 1), d.end());
}

} // namespace

// One search: the typed text, the distance rows of the path walked so far
// (row d: the distances between every prefix of the typed text and the
// path's first d characters) and the candidates found.
struct NearNameIndex::Walk {
    std::u16string typed;
    int edits = 0;
    int minEdits = 0;
    int width = 0; // typed.size() + 1
    std::vector<int> rows;
    std::vector<uint64_t> candidates;
    int *row(int depth) { return rows.data() + size_t(depth) * size_t(width); }
};

int NearNameIndex::editsAllowed(int length)
{
    if (length < 3)
        return 0;
    return length < 5 ? 1 : MaxEdits;
}

std::u16string NearNameIndex::fold(const QString &text)
{
    const QString folded = plainFolded(text.trimmed());
    return std::u16string(reinterpret_cast<const char16_t *>(folded.utf16()), size_t(folded.size()));
}

int NearNameIndex::distance(std::u16string_view a, std::u16string_view b)
{
    return lastRow(a, b).back();
}

int NearNameIndex::prefixDistance(std::u16string_view typed, std::u16string_view name)
{
    const std::vector<int> row = lastRow(typed, name);
    return *std::min_element(row.begin(), row.end());
}

void NearNameIndex::add(const QString &name, int id, bool wordStarts)
{
    const std::u16string folded = fold(name);
    if (folded.empty())
        return;
    m_built = false;
    const uint32_t start = uint32_t(m_text.size());
    const size_t length = std::min<size_t>(folded.size(), 0xFFFF);
    m_text.append(folded, 0, length);
    m_keys.push_back({start, uint16_t(length), 0, id});
    if (!wordStarts)
        return;
    for (size_t p = 1; p < length; ++p)
        if (isWordCharacter(folded[p]) && !isWordCharacter(folded[p - 1]))
            m_keys.push_back({uint32_t(start + p), uint16_t(length - p), uint16_t(p), id});
}

bool NearNameIndex::build(const std::atomic<bool> *cancel)
{
    const auto cancelled = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
    if (cancelled()) {
        *this = NearNameIndex();
        return false;
    }
    std::sort(m_keys.begin(), m_keys.end(), [this](const Key &a, const Key &b) {
        const std::u16string_view x(m_text.data() + a.at, a.len), y(m_text.data() + b.at, b.len);
        const int c = x.compare(y);
        return c != 0 ? c < 0 : a.id < b.id;
    });
    if (cancelled()) {
        *this = NearNameIndex();
        return false;
    }
    m_text.shrink_to_fit();
    m_keys.shrink_to_fit();
    m_built = true;
    return true;
}

size_t NearNameIndex::memoryBytes() const
{
    return sizeof(*this) + m_text.capacity() * sizeof(char16_t) + m_keys.capacity() * sizeof(Key);
}

uint64_t NearNameIndex::rankOf(int edits, int sharedStart, int nameLength, uint32_t key)
{
    return uint64_t(edits) << 56 | uint64_t(MaxSharedStart - std::min(sharedStart, MaxSharedStart)) << 48
           | uint64_t(std::min(nameLength, 0xFFFF)) << 32 | key;
}

int NearNameIndex::sharedStart(const std::u16string &typed, size_t k, int from) const
{
    return commonStart(typed, key(k), from);
}

QVector<NearNameIndex::Match> NearNameIndex::best(std::vector<uint64_t> &candidates, int max) const
{
    QVector<Match> out;
    if (max <= 0 || candidates.empty())
        return out;
    // Mostly the first few candidates give max different ids: sort only those
    // until more are needed.
    size_t sorted = 0;
    size_t next = 0;
    std::vector<int> ids;
    while (int(out.size()) < max && next < candidates.size()) {
        if (next == sorted) {
            const size_t upTo = std::min(candidates.size(), std::max<size_t>(sorted * 4, size_t(max) * 8));
            std::partial_sort(candidates.begin() + std::ptrdiff_t(sorted), candidates.begin() + std::ptrdiff_t(upTo),
                              candidates.end());
            sorted = upTo;
        }
        const uint64_t c = candidates[next++];
        const Key &k = m_keys[size_t(c & 0xFFFFFFFFu)];
        if (std::find(ids.begin(), ids.end(), k.id) != ids.end())
            continue;
        ids.push_back(k.id);
        out.push_back({k.id, int(c >> 56)});
    }
    return out;
}

void NearNameIndex::walk(Walk &w, size_t lo, size_t hi, int depth, int pathBest) const
{
    const int m = w.width - 1;
    const int *r = w.row(depth);
    const int rowMin = *std::min_element(r, r + w.width);
    const int best = std::min(pathBest, r[m]);
    // Every name from lo to hi begins with the path: its distance is the
    // least over the path's prefixes and its own further characters.
    const auto take = [&](size_t from, size_t to) {
        if (best < w.minEdits)
            return;
        const std::u16string_view path = key(from).substr(0, size_t(depth));
        const int shared = commonStart(w.typed, path, 0);
        for (size_t k = from; k < to; ++k) {
            const int start = shared < depth ? shared : sharedStart(w.typed, k, depth);
            w.candidates.push_back(rankOf(best, start, m_keys[k].len + m_keys[k].skip, uint32_t(k)));
        }
    };
    // Deeper rows never fall below this row's least value: nothing below
    // comes closer than what the path has already reached.
    if (best <= w.edits && rowMin >= best) {
        take(lo, hi);
        return;
    }
    if (rowMin > w.edits)
        return;
    // The names that end here sort first.
    size_t s = lo;
    while (s < hi && m_keys[s].len == depth)
        ++s;
    if (best <= w.edits && s > lo)
        take(lo, s);
    const char16_t before = depth > 0 ? m_text[m_keys[lo].at + uint32_t(depth) - 1] : 0;
    const int *above = depth > 0 ? w.row(depth - 1) : nullptr;
    while (s < hi) {
        const auto charAt = [this, depth](size_t k) { return m_text[m_keys[k].at + uint32_t(depth)]; };
        const char16_t c = charAt(s);
        // The end of the names with c here: galloping, then halving.
        size_t step = 1;
        while (s + step < hi && charAt(s + step) == c)
            step *= 2;
        size_t a = s + step / 2, b = std::min(s + step, hi);
        while (a + 1 < b) {
            const size_t mid = a + (b - a) / 2;
            if (charAt(mid) == c)
                a = mid;
            else
                b = mid;
        }
        const size_t end = b;
        // The next row: optimal string alignment, one more path character.
        int *next = w.row(depth + 1);
        next[0] = depth + 1;
        for (int i = 1; i <= m; ++i) {
            const char16_t t = w.typed[size_t(i - 1)];
            int v = std::min({r[i - 1] + (t == c ? 0 : 1), r[i] + 1, next[i - 1] + 1});
            if (above && i > 1 && t == before && w.typed[size_t(i - 2)] == c)
                v = std::min(v, above[i - 2] + 1);
            next[i] = v;
        }
        walk(w, s, end, depth + 1, best);
        s = end;
    }
}

QVector<NearNameIndex::Match> NearNameIndex::find(const QString &typed, int max, int minEdits) const
{
    Walk w;
    w.minEdits = minEdits;
    w.typed = fold(typed);
    const int m = int(w.typed.size());
    w.edits = editsAllowed(m);
    if (!m_built || m_keys.empty() || max <= 0 || m < 3 || m > MaxTypedLength)
        return {};
    w.width = m + 1;
    // The walk goes at most edits + 1 characters past the typed text.
    w.rows.assign(size_t(m + w.edits + 2) * size_t(w.width), 0);
    std::iota(w.row(0), w.row(0) + w.width, 0);
    walk(w, 0, m_keys.size(), 0, w.edits + 1);
    return best(w.candidates, max);
}

QVector<NearNameIndex::Match> NearNameIndex::findByScan(const QString &typed, int max, int minEdits) const
{
    const std::u16string t = fold(typed);
    const int m = int(t.size());
    const int edits = editsAllowed(m);
    if (!m_built || max <= 0 || m < 3 || m > MaxTypedLength)
        return {};
    std::vector<uint64_t> candidates;
    for (size_t k = 0; k < m_keys.size(); ++k) {
        // Prefixes longer than the text and the edits can never come within them.
        const std::u16string_view name = key(k);
        const int d = prefixDistance(t, name.substr(0, std::min(name.size(), size_t(m + edits))));
        if (d <= edits && d >= minEdits)
            candidates.push_back(rankOf(d, commonStart(t, name, 0), m_keys[k].len + m_keys[k].skip, uint32_t(k)));
    }
    return best(candidates, max);
}

} // namespace tavrex
