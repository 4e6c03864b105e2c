#define QT_USE_QSTRINGBUILDER
// The direction algorithm: what one direction (A, B) of a pair yields apart
// from the running check, in the steps the trace shows (5.1 route codes, 5.2
// the interaction query, 5.3 its rows in a fixed order, 5.4 to 5.9 each row's
// level and entry, 5.10 the parallel effects). With the cached drugs the work
// is done in memory on the first drug's rows and the whole small tables; a
// statement runs only where they cannot answer.
#include "clinical/interactionengineimpl.h"
#include "clinical/interactionstatements.h"

#include "core/textutil.h"

#include <algorithm>
#include <climits>
#include <tuple>

namespace tavrex {

using namespace interaction;

namespace {

// Step 5.7: the route agreement a row's mode asks for ("L": both of the
// row's routes the first drug's and the same on both sides, "M": every route
// "P"); a row without it keeps its level and skips the absorption step.
bool routesAgree(const RawRow &w, const QString &rA, const QString &rB)
{
    const QString L = QStringLiteral("L"), M = QStringLiteral("M"), P = QStringLiteral("P");
    return !((w.h == L && !(w.a1 == w.a2 && w.a2 == rA && rA == rB))
             || (w.h == M && !(w.a1 == P && w.a2 == P && rA == P && rB == P)));
}

// Step 5.9: the row's entry "<level>_<pair>=I\t<f1>\t<f2>\t<text>\t<lit>\t<id>\t<mark>".
QString rowEntry(int level, const QString &key, const RawRow &w, const QString &t, const QString &l,
                 const QString &mark)
{
    const QChar tab = QLatin1Char('\t');
    return InteractionEngine::levelText(level) + QLatin1Char('_') + key + QStringLiteral("=I") + tab + w.f1 + tab
           + w.f2 + tab + t + tab + l + tab + w.n + tab + mark;
}

void sortParallelRows(std::vector<ParallelRow> &rows)
{
    std::sort(rows.begin(), rows.end(), [](const ParallelRow &x, const ParallelRow &y) {
        return std::tie(x.direction, x.kind, x.count) < std::tie(y.direction, y.kind, y.count);
    });
}

// Step 5.10 in memory for suffix k + 1: the first drug's parallel rows that
// name one of B's codes, GROUP BY direction and kind under the text collation,
// HAVING count(*) > 2. False (nothing kept) when a group's members differ in
// spelling: the choice of spelling is the statement's, which then runs.
bool parallelFromMemory(const DrugInfo &ia, const std::vector<int> &pairRows, int k, Direction::Parallel &par)
{
    struct Group {
        RowValue direction, kind;
        int count = 0;
        bool mixed = false;
    };
    QHash<QString, Group> groups;
    for (int index : pairRows) {
        const QList<RowValue> &r = ia.parallel[size_t(index)];
        const RowValue &dir = r[2 * k], &kind = r[2 * k + 1];
        Group &g = groups[ia.parallelGroups[k][size_t(index)]];
        if (g.count == 0) {
            g.direction = dir;
            g.kind = kind;
        } else if (textOf(g.direction) != textOf(dir) || textOf(g.kind) != textOf(kind)) {
            g.mixed = true;
        }
        ++g.count;
    }
    bool mixed = false;
    for (const Group &g : std::as_const(groups)) {
        if (g.count <= 2)
            continue;
        mixed = mixed || g.mixed;
        par.rows.push_back({textOf(g.direction), textOf(g.kind), QString::number(g.count)});
    }
    if (mixed) {
        par.rows.clear();
        return false;
    }
    sortParallelRows(par.rows);
    return true;
}

} // namespace

std::shared_ptr<const Direction> InteractionEngine::Impl::computeDirection(const DrugRecord &a, const DrugRecord &b,
                                                                           const DrugInfo *ia, const DrugInfo *ib)
{
    auto d = std::make_shared<Direction>();
    const bool cached = ia && ib;

    // 5.1 interaction route codes
    const QString rA = cached ? ia->route : routeOf(a.code, *d);
    const QString rB = cached ? ib->route : routeOf(b.code, *d);

    // 5.2 interaction query
    std::vector<RawRow> raw;
    if (cached && ia->rowsKnown && felsziv.usable)
        raw = rowsFromMemory(a, b, *ia);
    else if (!rowsFromStatement(a, b, raw, *d))
        return d;
    d->recordCount = int(raw.size());

    // 5.3 the rows, in one fixed order (the statement gives none)
    std::sort(raw.begin(), raw.end(), [](const RawRow &x, const RawRow &y) { return x.tie() < y.tie(); });

    // 5.4 to 5.9 each row's level and entry
    const QString key = InteractionEngine::pairKey(a.code, b.code);
    for (const RawRow &w : raw)
        if (!directionRow(w, a, rA, rB, cached, key, *d))
            return d;

    // 5.10 parallel interactions
    const bool inMemory = cached && ia->parallelKnown;
    const std::vector<int> pairRows = inMemory ? partnerRows(ia->parallelByPartner, b.expandedList)
                                               : std::vector<int>();
    for (int k = 0; k < 2; ++k) {
        Direction::Parallel &par = d->parallel[k];
        if (!(inMemory && parallelFromMemory(*ia, pairRows, k, par)))
            parallelFromStatement(a, b, k, par);
    }
    return d;
}

// Step 5.1 by statement: the drug's route code; a failed statement leaves it
// empty and its error in the direction.
QString InteractionEngine::Impl::routeOf(const QString &code, Direction &d)
{
    Sql s;
    Rows rows;
    QString error;
    const QString sql = routeSql(s, code);
    if (!s.run(conn(), sql, rows, &error)) {
        d.routeErrors << traceRouteError + error;
        return QString();
    }
    return rows.count() > 0 ? trimUpper(textOf(rows.at(0, 0))) : QString();
}

// Step 5.2 in memory: the first drug's rows whose second ingredient is one of
// B's codes and whose mode applies to the two administration codes, joined
// with the absorption table, each distinct row once.
std::vector<RawRow> InteractionEngine::Impl::rowsFromMemory(const DrugRecord &a, const DrugRecord &b,
                                                            const DrugInfo &ia) const
{
    const pairfast::AdmCodes adm = admCodes(a, b);
    Rows joined;
    joined.cols = 11;
    for (int index : partnerRows(ia.rowsByPartner, b.expandedList)) {
        // UCase(int_hatas) = 'S' OR ... (a NULL mode matches nothing)
        const RowValue &h = ia.rows.at(index, Mode);
        if (h.isNull())
            continue;
        const QString mode = textOf(h).toUpper();
        if (!(mode == QLatin1String("S") || (mode == QLatin1String("L") && adm.same)
              || (mode == QLatin1String("M") && adm.bothP)))
            continue;
        joinAbsorption(ia.rows, index, felsziv, joined.values);
    }
    std::vector<RawRow> raw;
    QSet<QString> seen;
    for (int i = 0; i < joined.count(); ++i) {
        if (joined.count() > 1) {
            const QString key = distinctKey(&joined.values[size_t(i) * 11]);
            if (seen.contains(key))
                continue;
            seen.insert(key);
        }
        raw.push_back(rawRow(joined, i));
    }
    return raw;
}

// Step 5.2 by statement; false (the direction failed) when it cannot run.
bool InteractionEngine::Impl::rowsFromStatement(const DrugRecord &a, const DrugRecord &b, std::vector<RawRow> &raw,
                                                Direction &d)
{
    Rows rows;
    QString error;
    const QString sql = interactionSql(a.expandedCodes, b.expandedCodes, quotedStr(a.admCode), quotedStr(b.admCode));
    if (!runLiteral(conn(), sql, rows, &error)) {
        d.queryFailed = true;
        d.error = error;
        return false;
    }
    raw.reserve(size_t(rows.count()));
    for (int i = 0; i < rows.count(); ++i)
        raw.push_back(rawRow(rows, i));
    return true;
}

// Steps 5.4 to 5.9 of one row, appended to the direction; false when the
// absorption statement failed (the direction ends there).
bool InteractionEngine::Impl::directionRow(const RawRow &w, const DrugRecord &a, const QString &rA,
                                           const QString &rB, bool cached, const QString &key, Direction &d)
{
    DirectionRow out;
    out.interId = w.n;
    // 5.4 route correction, 5.5 OGYI override
    bool overridden = false;
    int level = overriddenLevel(w, a.ogyiCode, cached, out, &overridden);
    const QString mark = overridden ? QStringLiteral("T") : QStringLiteral("F");
    out.levelAfterOgyi = level;
    QString t = w.t, l = w.l;
    // 5.7 route agreement
    if (routesAgree(w, rA, rB)) {
        // 5.8 absorption
        int sum = 0;
        QString error;
        if (!absorption(w, rA, rB, cached, &sum, &error)) {
            out.aborted = true;
            d.aborted = true;
            d.error = error;
            d.rows.push_back(out);
            return false;
        }
        level += sum;
        if (level > 10)
            level = 7;
        if (sum > 0) {
            t = QStringLiteral("11000");
            l = QStringLiteral("-1");
        }
        out.absorption = true;
    }
    out.finalLevel = level;
    // 5.9 the entry
    out.entry = rowEntry(level, key, w, t, l, mark);
    d.rows.push_back(std::move(out));
    return true;
}

// Steps 5.4 and 5.5: the row's level corrected for the route, and lowered by
// the OGYI override of the first drug's OGYI code (from the cached table, or
// its statement, whose error the row keeps).
int InteractionEngine::Impl::overriddenLevel(const RawRow &w, const QString &ogyiCode, bool cached,
                                             DirectionRow &out, bool *overridden)
{
    bool found = false;
    int v = INT_MAX;
    if (!cached || !ogyiFromTable(w.n, ogyiCode, &found, &v)) {
        Sql s;
        const QString sql = ogyiSql(s, w.n, ogyiCode);
        Rows o;
        QString oerr;
        if (!s.run(conn(), sql, o, &oerr)) {
            out.ogyiError = traceOgyiError + oerr;
        } else if (o.count() > 0 && !textOf(o.at(0, 0)).isEmpty()) {
            found = true;
            v = intOr(o.at(0, 0), INT_MAX);
        }
    }
    return correctedLevel(w, found, v, overridden);
}

// Step 5.8: the absorption corrections of the row's two codes on the two
// routes (none when the routes are the same); false when the statement failed.
bool InteractionEngine::Impl::absorption(const RawRow &w, const QString &rA, const QString &rB, bool cached,
                                         int *sum, QString *error)
{
    if (rA == rB)
        return true;
    if (cached && felsziv.usable) {
        const QString k1 = foldKey(w.f1) + QChar(0x1f) + foldKey(rA);
        const QString k2 = foldKey(w.f2) + QChar(0x1f) + foldKey(rB);
        for (int k : felsziv.corrections.value(k1))
            *sum += k;
        if (k2 != k1)
            for (int k : felsziv.corrections.value(k2))
                *sum += k;
        return true;
    }
    Sql s;
    const QString sql = absorptionSql(s, w.f1, rA, w.f2, rB);
    Rows f;
    if (!s.run(conn(), sql, f, error))
        return false;
    const int col = f.column(QStringLiteral("IntFelKor"));
    for (int i = 0; col >= 0 && i < f.count(); ++i)
        *sum += intOr(f.at(i, col), 0);
    return true;
}

// Step 5.10 by statement for suffix k + 1.
void InteractionEngine::Impl::parallelFromStatement(const DrugRecord &a, const DrugRecord &b, int k,
                                                    Direction::Parallel &par)
{
    Rows p;
    QString perr;
    if (!runLiteral(conn(), parallelSql(QString::number(k + 1), a.expandedCodes, b.expandedCodes), p, &perr)) {
        par.failed = true;
        par.error = perr;
        return;
    }
    for (int i = 0; i < p.count(); ++i)
        par.rows.push_back({textOf(p.at(i, 0)), textOf(p.at(i, 1)), textOf(p.at(i, 2))});
    sortParallelRows(par.rows);
}

} // namespace tavrex
