#define QT_USE_QSTRINGBUILDER
// A direction replayed against the running check: the trace lines of its
// statements and rows, the minimum level and the pair that set it, the levels
// of the parallel entries, the entries. The cache keeps each direction's
// answer (interactiondirection.cpp) and replays it here on every use, so that
// results and trace are the same with and without the caches.
#include "clinical/interactionengineimpl.h"
#include "clinical/interactionstatements.h"

namespace tavrex {

using namespace interaction;

namespace {

// The statements of a direction as the trace shows them: 0 the interaction
// query, 1 and 2 the parallel queries, 3 the OGYI statement of the
// interaction id value, the last three with their trace prefix.
enum { InteractionStatement = 0, OgyiStatement = 3 };
QString traceStatement(int kind, const QString &value, const DrugRecord &a, const DrugRecord &b)
{
    if (kind == InteractionStatement)
        return interactionSql(a.expandedCodes, b.expandedCodes, quotedStr(a.admCode), quotedStr(b.admCode));
    if (kind == OgyiStatement) {
        Sql literal;
        return traceOgyiSql + ogyiSql(literal, value, a.ogyiCode);
    }
    return traceParallelSql + parallelSql(QString::number(kind), a.expandedCodes, b.expandedCodes);
}

} // namespace

// Steps 5.1 to 5.12 against the running check, from a direction's data.
void InteractionEngine::Impl::replay(const Direction &d, const DrugRecord &a, const DrugRecord &b, int ta,
                                     int tb, InteractionCheck &check)
{
    trace.add(d.routeErrors);
    trace.addStatement(traceStatement, InteractionStatement, ta, tb);
    if (d.queryFailed) {
        trace.add(traceDirectionError + d.error);
        return;
    }
    trace.add(QStringLiteral("----- recordCount = ") + QString::number(d.recordCount) + QStringLiteral(" -----"));
    QStringList entries;
    auto lower = [&](int level) {
        if (level < check.minLevel) {
            check.minLevel = level;
            check.qmtId1 = a.code;
            check.qmtId2 = b.code;
        }
    };
    for (const DirectionRow &row : d.rows) {
        trace.addStatement(traceStatement, OgyiStatement, ta, tb, row.interId);
        if (!row.ogyiError.isEmpty())
            trace.add(row.ogyiError);
        lower(row.levelAfterOgyi);
        if (row.aborted) {
            trace.add(traceDirectionError + d.error);
            return;
        }
        if (row.absorption)
            lower(row.finalLevel);
        entries << row.entry;
    }
    int counter = 0;
    for (int k = 0; k < 2; ++k) {
        const Direction::Parallel &par = d.parallel[k];
        trace.addStatement(traceStatement, k + 1, ta, tb);
        if (par.failed) {
            trace.add(traceParallelError + par.error);
            continue;
        }
        trace.add(traceParallelCount + QString::number(par.rows.size()));
        const int level = check.minLevel > 1 ? check.minLevel - 1 : check.minLevel;
        const QString key = par.rows.empty() ? QString() : InteractionEngine::pairKey(a.code, b.code);
        for (const ParallelRow &p : par.rows) {
            const QChar tab = QLatin1Char('\t');
            entries << InteractionEngine::levelText(level) + QLatin1Char('_') + key + QStringLiteral("=P") + tab
                           + p.direction + tab + p.kind + tab + p.count;
            ++counter;
        }
    }
    if (counter > 0 && check.minLevel > 1)
        --check.minLevel;
    trace.add(entries);
    trace.add(traceRule);
    check.results.append(entries);
}

// One direction of a pair against the running check: its kept answer, or
// the answer worked out (and kept when no statement failed), replayed.
void InteractionEngine::Impl::direction(const DrugRecord &a, const DrugRecord &b, int ta, int tb,
                                        InteractionCheck &check)
{
    if (!caches) {
        replay(*computeDirection(a, b, nullptr, nullptr), a, b, ta, tb, check);
        return;
    }
    const QPair<QString, QString> id(a.code, b.code);
    const auto it = directions.constFind(id);
    if (it != directions.constEnd()) {
        replay(**it, a, b, ta, tb, check);
        return;
    }
    std::shared_ptr<DrugInfo> ia = drug(a.code), ib = drug(b.code);
    const bool usable = ia->found && ib->found;
    if (usable) {
        loadRows(*ia);
        loadTables();
    }
    const auto d = computeDirection(a, b, usable ? ia.get() : nullptr, usable ? ib.get() : nullptr);
    releaseRows(*ia);
    replay(*d, a, b, ta, tb, check);
    if (usable && !d->hasErrors()) {
        if (directions.size() >= maxCachedDirections)
            directions.clear();
        directions.insert(id, d);
    }
}

} // namespace tavrex
