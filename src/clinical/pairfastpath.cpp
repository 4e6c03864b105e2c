/*
 * Evaluates drug-pair interactions in one direction, drug a against the codes of drug b, from rows
 * held per drug. direction finds the lowest level among applicable rows and, from parallel rows,
 * whether a grouping applies. appendEntries writes tab-separated entry lines for the same rows.
 * Both use applies and finish, and both need a.rows and a.parallel sorted by partner so
 * equal_range can find a code's rows. FoldIds gives folded strings dense ids.
 */
#include "clinical/pairfastpath.h"

#include "clinical/interactionengine.h"

#include <algorithm>
#include <type_traits>

namespace tavrex::pairfast {

// A new string gets the current size as its id, so ids run from 0 in order of first appearance:
// "x", "y", "x" give 0, 1, 0.
int FoldIds::id(const QString &folded)
{
    const auto it = m_ids.constFind(folded);
    if (it != m_ids.constEnd())
        return *it;
    const int n = int(m_ids.size());
    m_ids.insert(folded, n);
    return n;
}

namespace {

template<typename T>
std::pair<typename std::vector<T>::const_iterator, typename std::vector<T>::const_iterator>
partnerRange(const std::vector<T> &items, int partner)
{
    // equal_range calls the comparator with the partner on either side; the if constexpr picks
    // which argument is the int.
    return std::equal_range(items.begin(), items.end(), partner, [](const auto &x, const auto &y) {
        if constexpr (std::is_same_v<std::decay_t<decltype(x)>, int>)
            return x < y.partner;
        else
            return x.partner < y;
    });
}

bool applies(const PairRow &r, AdmCodes adm)
{
    // S rows always apply, L rows only when adm.same, M rows only when adm.bothP.
    return r.mode == Mode::S || (r.mode == Mode::L && adm.same) || (r.mode == Mode::M && adm.bothP);
}

struct Outcome {
    bool runs = false;
    int sum = 0;
    int level = 0; // the entry's level
};

// Steps 7 and 8 of one row for the second drug b.
Outcome finish(const PairRow &r, const PairDrug &a, const PairDrug &b, bool sameRoute,
               const Corrections &corrections)
{
    Outcome o;
    o.level = r.level;
    o.runs = r.runs == Runs::Always || (r.runs == Runs::SameRoute && sameRoute);
    if (!o.runs)
        return o;
    // On the same route the sum stays 0; otherwise the row's own correction is added, plus the
    // route correction for f2 unless f1 equals f2 and the route folds match.
    if (!sameRoute) {
        o.sum = r.ownCorrection;
        if (!(r.f1 == r.f2 && a.routeFold == b.routeFold))
            o.sum += corrections.value(correctionKey(r.f2, b.routeFold));
    }
    int level = r.level + o.sum;
    // A level over 10 becomes 7, e.g. 8 with a correction of 4 gives 12, then 7.
    if (level > 10)
        level = 7;
    o.level = level;
    return o;
}

} // namespace

DirectionEffect direction(const PairDrug &a, const PairDrug &b, AdmCodes adm, const Corrections &corrections)
{
    DirectionEffect e;
    const bool sameRoute = a.route == b.route;
    // Parallel rows gathered for the grouping: (group, spelling) per suffix.
    std::vector<std::pair<int, int>> groups[2];
    for (int code : b.codes) {
        const auto rows = partnerRange(a.rows, code);
        for (auto it = rows.first; it != rows.second; ++it) {
            if (!applies(*it, adm))
                continue;
            // The row's own level counts even when it does not run; a running row can lower it
            // further with its corrected level.
            e.level = std::min(e.level, it->level);
            const Outcome o = finish(*it, a, b, sameRoute, corrections);
            if (o.runs)
                e.level = std::min(e.level, o.level);
        }
        const auto par = partnerRange(a.parallel, code);
        for (auto it = par.first; it != par.second; ++it)
            for (int k = 0; k < 2; ++k)
                groups[k].emplace_back(it->group[k], it->spelling[k]);
    }
    // Both group lists always have the same length, and two or fewer rows cannot form a group of
    // more than two.
    if (groups[0].size() <= 2)
        return e;
    // GROUP BY ... HAVING count(*) > 2: an entry per group of more than two rows.
    for (auto &g : groups) {
        std::sort(g.begin(), g.end());
        for (size_t i = 0; i < g.size();) {
            size_t j = i;
            while (j < g.size() && g[j].first == g[i].first)
                ++j;
            if (j - i > 2) {
                // Once sorted, a group's spellings run in ascending order, so differing first and
                // last spellings mean more than one spelling.
                if (g[i].second != g[j - 1].second) {
                    // Which spelling the statement shows is its own choice.
                    e.known = false;
                    return e;
                }
                e.parallel = true;
            }
            i = j;
        }
    }
    return e;
}

void appendEntries(const PairDrug &a, const PairDrug &b, AdmCodes adm, const Corrections &corrections,
                   const QString &key, QStringList &entries)
{
    const bool sameRoute = a.route == b.route;
    const QChar tab = QLatin1Char('\t');
    const QString head = QLatin1Char('_') + key + QStringLiteral("=I");
    for (int code : b.codes) {
        const auto rows = partnerRange(a.rows, code);
        for (auto it = rows.first; it != rows.second; ++it) {
            if (!applies(*it, adm))
                continue;
            const Outcome o = finish(*it, a, b, sameRoute, corrections);
            const PairTexts &x = (*a.texts)[size_t(it->texts)];
            // A running row with a positive correction puts "11000" and "-1" in place of the
            // texts' t and l.
            const bool absorbed = o.runs && o.sum > 0;
            entries << InteractionEngine::levelText(o.level) + head + tab + x.f1 + tab + x.f2 + tab
                           + (absorbed ? QStringLiteral("11000") : x.t) + tab
                           + (absorbed ? QStringLiteral("-1") : x.l) + tab + x.n + tab
                           + (it->overridden ? QLatin1Char('T') : QLatin1Char('F'));
        }
    }
}

} // namespace tavrex::pairfast
