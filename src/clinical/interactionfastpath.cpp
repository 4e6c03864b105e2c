#define QT_USE_QSTRINGBUILDER
// The pair check's fast path: each drug's data as the first of a pair in the
// compact form of pairfastpath.h, built once from the rows the cache holds,
// and the public calls that answer a pair from it (pairEffect,
// pairLiterature) without a statement or a trace.
#include "clinical/interactionengineimpl.h"

#include <algorithm>
#include <climits>

namespace tavrex {

using namespace interaction;

// The drug's data as the first of a pair in compact form (see pairfastpath.h),
// built once from the rows the cached path works on, with the same steps.
const pairfast::PairDrug &InteractionEngine::Impl::pairDrug(DrugInfo &info)
{
    pairfast::PairDrug &p = info.pairDrug;
    if (info.pairDrugBuilt)
        return p;
    info.pairDrugBuilt = true;
    loadRows(info);
    loadTables();
    const DrugRecord &r = info.record;
    p.route = info.route;
    p.routeFold = foldIds.id(foldKey(info.route));
    for (const QString &code : r.expandedList)
        p.codes.push_back(foldIds.id(foldKey(code)));
    std::sort(p.codes.begin(), p.codes.end());
    p.codes.erase(std::unique(p.codes.begin(), p.codes.end()), p.codes.end());
    if (!info.found || !info.rowsKnown || !info.parallelKnown || !felsziv.usable)
        return p;
    buildCorrections();
    if (!compactRows(info, p)) {
        // an override needs its statement: no fast path for this drug
        p.rows.clear();
        return p;
    }
    compactParallel(info, p);
    const auto byPartner = [](const auto &x, const auto &y) { return x.partner < y.partner; };
    std::stable_sort(p.rows.begin(), p.rows.end(), byPartner);
    std::stable_sort(p.parallel.begin(), p.parallel.end(), byPartner);
    p.rows.shrink_to_fit();
    p.parallel.shrink_to_fit();
    p.texts = &pairTexts;
    p.usable = true;
    releaseRows(info);
    return p;
}

// The absorption corrections by code and route in compact form, once for all
// drugs.
void InteractionEngine::Impl::buildCorrections()
{
    if (correctionsBuilt)
        return;
    correctionsBuilt = true;
    for (auto it = felsziv.byCode.constBegin(); it != felsziv.byCode.constEnd(); ++it) {
        const int code = foldIds.id(it.key());
        for (const auto &adm : it.value())
            if (!adm.first.isNull())
                corrections[pairfast::correctionKey(code, foldIds.id(foldKey(textOf(adm.first))))] +=
                    intOr(adm.second, 0);
    }
}

// The drug's interaction rows, joined with the absorption table and their
// levels corrected as the direction algorithm does (steps 5.4 and 5.5), in
// compact form; false when a row's OGYI override needs its statement.
bool InteractionEngine::Impl::compactRows(const DrugInfo &info, pairfast::PairDrug &p)
{
    const QString &rA = info.route;
    Rows joined;
    joined.cols = 11;
    for (int i = 0; i < info.rows.count(); ++i) {
        const RowValue &h = info.rows.at(i, Mode), &f2 = info.rows.at(i, F2);
        if (f2.isNull() || h.isNull())
            continue;
        const QString mode = textOf(h).toUpper();
        pairfast::Mode m;
        if (mode == QLatin1String("S"))
            m = pairfast::Mode::S;
        else if (mode == QLatin1String("L"))
            m = pairfast::Mode::L;
        else if (mode == QLatin1String("M"))
            m = pairfast::Mode::M;
        else
            continue; // no pair lets the row through
        const int partner = foldIds.id(foldKey(textOf(f2)));
        joined.values.clear();
        joinAbsorption(info.rows, i, felsziv, joined.values);
        for (int j = 0; j < joined.count(); ++j) {
            const RawRow w = rawRow(joined, j);
            bool found = false;
            int v = INT_MAX;
            if (!ogyiFromTable(w.n, info.record.ogyiCode, &found, &v))
                return false;
            pairfast::PairRow row;
            row.partner = partner;
            row.mode = m;
            row.level = correctedLevel(w, found, v, &row.overridden);
            if (w.h == QLatin1String("L"))
                row.runs = w.a1 == w.a2 && w.a2 == rA ? pairfast::Runs::SameRoute : pairfast::Runs::Never;
            else if (w.h == QLatin1String("M"))
                row.runs = w.a1 == QLatin1String("P") && w.a2 == QLatin1String("P") && rA == QLatin1String("P")
                               ? pairfast::Runs::SameRoute
                               : pairfast::Runs::Never;
            const QString ownKey = foldKey(w.f1) + QChar(0x1f) + foldKey(rA);
            for (int k : felsziv.corrections.value(ownKey))
                row.ownCorrection += k;
            row.f1 = foldIds.id(foldKey(w.f1));
            row.f2 = foldIds.id(foldKey(w.f2));
            const QChar sep(0x1f);
            const QString textKey = w.f1 + sep + w.f2 + sep + w.t + sep + w.l + sep + w.n;
            auto text = pairTextIds.constFind(textKey);
            if (text == pairTextIds.constEnd()) {
                text = pairTextIds.insert(textKey, int(pairTexts.size()));
                pairTexts.push_back({w.f1, w.f2, w.t, w.l, w.n});
            }
            row.texts = *text;
            p.rows.push_back(row);
        }
    }
    return true;
}

// The drug's parallel-effect rows in compact form: partner, GROUP BY keys and
// spellings as numbers.
void InteractionEngine::Impl::compactParallel(const DrugInfo &info, pairfast::PairDrug &p)
{
    for (auto it = info.parallelByPartner.begin(); it != info.parallelByPartner.end(); ++it) {
        const size_t index = size_t(it->second);
        const QList<RowValue> &row = info.parallel[index];
        pairfast::PairParallel par;
        par.partner = foldIds.id(foldKey(it->first));
        for (int k = 0; k < 2; ++k) {
            par.group[k] = foldIds.id(QChar(3) + info.parallelGroups[k][index]);
            par.spelling[k] = foldIds.id(QChar(4) + textOf(row[2 * k]) + QChar(0x1f) + textOf(row[2 * k + 1]));
        }
        p.parallel.push_back(par);
    }
}

bool InteractionEngine::Impl::pairDrugs(const DrugRecord &first, const DrugRecord &second,
                                        const pairfast::PairDrug **a, const pairfast::PairDrug **b,
                                        pairfast::AdmCodes *adm)
{
    syncConnection();
    if (!caches)
        return false;
    const std::shared_ptr<DrugInfo> ia = drug(first.code), ib = drug(second.code);
    if (!ia->found || !ib->found)
        return false;
    // The records live in the drug cache for as long as the connection does.
    *a = &pairDrug(*ia);
    *b = &pairDrug(*ib);
    if (!(*a)->usable || !(*b)->usable)
        return false;
    *adm = admCodes(first, second);
    return true;
}

void InteractionEngine::setWholeTables(bool on)
{
    d->wholeTables = on;
}

bool InteractionEngine::pairEffect(const DrugRecord &first, const DrugRecord &second, PairEffect *effect)
{
    const pairfast::PairDrug *a = nullptr, *b = nullptr;
    pairfast::AdmCodes adm;
    if (!d->pairDrugs(first, second, &a, &b, &adm))
        return false;
    const pairfast::DirectionEffect ab = pairfast::direction(*a, *b, adm, d->corrections);
    const pairfast::DirectionEffect ba = pairfast::direction(*b, *a, adm, d->corrections);
    if (!ab.known || !ba.known)
        return false;
    effect->level[0] = ab.level;
    effect->level[1] = ba.level;
    effect->parallel[0] = ab.parallel;
    effect->parallel[1] = ba.parallel;
    return true;
}

int InteractionEngine::PairEffect::apply(int &minLevel) const
{
    int setter = 0;
    for (int k = 0; k < 2; ++k) {
        if (level[k] < minLevel) {
            minLevel = level[k];
            setter = k + 1;
        }
        if (parallel[k] && minLevel > 1)
            --minLevel;
    }
    return setter;
}

bool InteractionEngine::pairLiterature(const DrugRecord &first, const DrugRecord &second, QString *literature)
{
    const pairfast::PairDrug *a = nullptr, *b = nullptr;
    pairfast::AdmCodes adm;
    if (!d->pairDrugs(first, second, &a, &b, &adm))
        return false;
    QStringList entries;
    const QString key = pairKey(first.code, second.code);
    pairfast::appendEntries(*a, *b, adm, d->corrections, key, entries);
    pairfast::appendEntries(*b, *a, adm, d->corrections, key, entries);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const QString &x, const QString &y) { return lessWithoutCase(x, y); });
    *literature = literatureIds(entries, first.code, second.code);
    return true;
}

} // namespace tavrex
