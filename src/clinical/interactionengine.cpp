/*
 * Carries out the engine's public calls, most by forwarding to the Impl object held in d. Each
 * lookup or check first calls syncConnection(). getInteractions() empties the trace, drops
 * repeated codes, looks each one up in the drug master, then runs getInteraction() for every
 * unordered pair of recognised drugs. Each pair adds trace lines and feeds both directions into
 * the one running InteractionCheck. The results are then sorted and the literature string of the
 * pair that set the minimum is built.
 */
#define QT_USE_QSTRINGBUILDER
// The interaction engine's public calls: the list check, the drug lookup, one
// pair's two directions, the single-drug query, the settings of the caches,
// and the building blocks the report pages share. How a direction is worked
// out and kept lives in the files interactionengineimpl.h names.
#include "clinical/interactionengine.h"

#include "clinical/interactionengineimpl.h"
#include "clinical/interactionstatements.h"

#include "core/diary.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <exception>

namespace tavrex {

using namespace interaction;

namespace {

// "qmtid1 = <code>    fullhatokod = ...     adm = ..." of a pair's trace head.
QString pairLine(const QString &label, const DrugRecord &r)
{
    // The runs of four and five spaces are part of the trace text.
    return label + QStringLiteral(" = ") + r.code + QStringLiteral("    fullhatokod = ") + r.ingredientCode
           + QStringLiteral("     adm = ") + r.admCode;
}

} // namespace

QStringList DrugRecord::fields() const
{
    // The list order is the field numbering 0 to 6 of DrugRecord, which line() joins with tabs.
    return {ingredientCode, admCode, expandedCodes, ogyiCode, spcId, name, pack};
}

QString DrugRecord::line() const
{
    return code + QLatin1Char('=') + fields().join(QLatin1Char('\t'));
}

InteractionEngine::InteractionEngine(Database *db) : d(std::make_unique<Impl>())
{
    // Only the pointer is kept; database() reports Impl::conn() rather than this value.
    d->db = db;
}

InteractionEngine::~InteractionEngine() = default;

Database *InteractionEngine::database() const
{
    return d->conn();
}

void InteractionEngine::setDatabase(Database *db)
{
    d->db = db;
    // Cached drugs and pairs came from the old connection, so they are dropped.
    clearCaches();
}

void InteractionEngine::setCachesEnabled(bool on)
{
    d->caches = on;
    // Turning the caches off also empties them, so turning them on again starts from nothing.
    if (!on)
        clearCaches();
}

bool InteractionEngine::cachesEnabled() const
{
    return d->caches;
}

void InteractionEngine::clearCaches()
{
    d->forget();
}

const InteractionTrace &InteractionEngine::trace() const
{
    return d->trace;
}

bool InteractionEngine::saveTrace(const QString &path, QString *error) const
{
    return d->trace.saveToFile(path, error);
}

bool InteractionEngine::getHatokodok(const QString &code, DrugRecord *record)
{
    // Each public entry point calls this first so the caches follow the current connection.
    d->syncConnection();
    const std::shared_ptr<DrugInfo> info = d->drug(code);
    // drug() always returns an object here; when the code is not found, *record is left as it was.
    if (!info->found)
        return false;
    if (record)
        *record = info->record;
    return true;
}

void InteractionEngine::getInteraction(const DrugRecord &first, const DrugRecord &second, InteractionCheck &check)
{
    d->syncConnection();
    InteractionTrace &t = d->trace;
    t.add(tracePairHead);
    t.add(pairLine(QStringLiteral("qmtid1"), first));
    t.add(pairLine(QStringLiteral("qmtid2"), second));
    t.add(traceRule);
    t.add(QStringLiteral("minLevel = ") + QString::number(noLevel));
    t.add(traceRule);
    // The two record indices are passed to the two directions in swapped order.
    const int ta = t.addRecord(first), tb = t.addRecord(second);
    // Both directions run against the same check, first (first, second) and then (second, first),
    // so either one can lower the minimum and set qmtId1 and qmtId2.
    d->direction(first, second, ta, tb, check);
    d->direction(second, first, tb, ta, check);
}

InteractionCheck InteractionEngine::getInteractions(const QStringList &codes)
{
    d->syncConnection();
    InteractionTrace &t = d->trace;
    // Only the list check clears the trace; getInteraction() called on its own keeps appending.
    t.clear();
    InteractionCheck check;
    try {
        t.add(traceInput);
        t.add(codes);
        QSet<QString> seen;
        QStringList unique;
        for (const QString &code : codes) {
            // Repeats are found by case folding while the first spelling and the input order are
            // kept; for example {"ab", "AB", "cd"} becomes {"ab", "cd"}.
            const QString k = code.toCaseFolded();
            if (seen.contains(k))
                continue;
            seen.insert(k);
            unique << code;
        }
        for (const QString &code : std::as_const(unique)) {
            DrugRecord r;
            if (getHatokodok(code, &r))
                check.drugs << r;
            else
                t.add(traceMissing + code);
        }
        t.add(traceDatas);
        for (const DrugRecord &r : std::as_const(check.drugs))
            t.add(r.line());
        t.add(tracePairs);
        // With j > i each unordered pair runs once: 3 drugs give 3 pairs and 6 directions.
        for (int i = 0; i < check.drugs.size(); ++i)
            for (int j = i + 1; j < check.drugs.size(); ++j)
                getInteraction(check.drugs[i], check.drugs[j], check);
        // The sort is stable, so entries that are equal apart from case keep their order of
        // arrival.
        std::stable_sort(check.results.begin(), check.results.end(),
                         [](const QString &x, const QString &y) { return lessWithoutCase(x, y); });
        t.add(QStringLiteral("----- INTERACTION RESULTS (minIntLevel = ") + QString::number(check.minLevel)
              + QStringLiteral("   qmtId1 = ") + check.qmtId1 + QStringLiteral("    qmtId2 = ") + check.qmtId2
              + QStringLiteral(") -----"));
        t.add(check.results);
    } catch (const std::exception &e) {
        // On an exception the check keeps whatever was gathered up to that point.
        t.add(traceCheckError + QString::fromLocal8Bit(e.what()));
    }
    // This runs outside the try, so a failed check still gets a literature string.
    check.literature = literatureIds(check.results, check.qmtId1, check.qmtId2);
    return check;
}

DrugInteractions InteractionEngine::drugInteractions(const QString &code, const QString &displayName)
{
    d->syncConnection();
    DrugInteractions out;
    out.displayName = displayName;
    if (!getHatokodok(code, &out.drug)) {
        out.status = DrugInteractions::NotInDrugMaster;
        // A missing drug runs no statement.
        out.message = noInteractionsMessage();
        return out;
    }
    out.sql = singleDrugSql(out.drug.expandedCodes);
    d->trace.add(out.sql);
    out.rows.setDatabase(d->conn());
    if (!out.rows.open(out.sql)) {
        out.status = DrugInteractions::Failed;
        out.error = out.rows.lastError();
        d->trace.add(traceDirectionError + out.error);
        writeDiaryError(QStringLiteral("drugInteractions"), out.error);
        return out;
    }
    out.status = DrugInteractions::Found;
    return out;
}

QString InteractionEngine::literatureIds(const QStringList &results, const QString &code1, const QString &code2)
{
    const QString k1 = code1 + QLatin1Char('-') + code2 + QLatin1Char('=');
    const QString k2 = code2 + QLatin1Char('-') + code1 + QLatin1Char('=');
    QString out;
    QSet<QString> seen;
    for (const QString &entry : results) {
        // Skipping the four characters of a lead such as "005_" leaves the pair key at the start;
        // qMin guards entries shorter than four characters.
        const QStringView rest = QStringView(entry).mid(qMin<qsizetype>(4, entry.size()));
        // Either order of the two codes is accepted.
        if (!rest.startsWith(k1) && !rest.startsWith(k2))
            continue;
        const QStringList f = entry.split(QLatin1Char('\t'));
        // Tab fields: 0 is the lead and key, 1 and 2 the codes, 3 the text, 4 the literature. For
        // example "005_A-B=I\tX\tY\t123\t7\t…" gives "7=123+", and an empty text is skipped.
        if (f.size() < 5 || f[3].isEmpty())
            continue;
        const QString item = f[4] + QLatin1Char('=') + f[3];
        if (seen.contains(item))
            continue;
        seen.insert(item);
        out += item + QLatin1Char('+');
    }
    return out;
}

QString InteractionEngine::noInteractionsMessage()
{
    return QCoreApplication::translate("InteractionEngine",
                                       "A kiválasztott terméknek nincsenek kölcsönhatásai az adatbázisban. "
                                       "Kérjük tekintse meg az alkalmazási előíratot.");
}

QStringList InteractionEngine::expandIngredientCodes(const QStringList &codeLines)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString &line : codeLines) {
        const QString part = line.section(QLatin1Char(','), 0, 0);
        // For example "C09AA05,x" gives C09AA05, C09AA, C09A, C09 and C. A short part such as "AB"
        // repeats itself in the shorter candidates, and those repeats fall to the seen check.
        const QString candidates[] = {part, part.left(5), part.left(4), part.left(3), part.left(1)};
        for (const QString &c : candidates) {
            const QString code = c.trimmed();
            if (code.isEmpty())
                continue;
            // The seen set spans all lines, so a group code shared by two lines appears once.
            const QString k = code.toCaseFolded();
            if (seen.contains(k))
                continue;
            seen.insert(k);
            out << code;
        }
    }
    return out;
}

QString InteractionEngine::pairKey(const QString &code1, const QString &code2)
{
    // Either argument order gives the same key, for example ("B", "A") becomes "A-B"; equal codes
    // keep code1 first.
    return code1.compare(code2) <= 0 ? code1 + QLatin1Char('-') + code2 : code2 + QLatin1Char('-') + code1;
}

QString InteractionEngine::levelText(int level)
{
    // The sign comes before the padded magnitude, so -4 gives "-004" while 99 gives "099"; values
    // of 1000 or more are not cut to three digits.
    if (level < 0)
        return QLatin1Char('-') + QStringLiteral("%1").arg(-qlonglong(level), 3, 10, QLatin1Char('0'));
    return QStringLiteral("%1").arg(level, 3, 10, QLatin1Char('0'));
}

QStringList interactionCheckLines(const InteractionCheck &check, const InteractionTrace *trace)
{
    // Result entries come first, in the check's own order, followed by the four summary lines.
    QStringList out = check.results;
    out << QStringLiteral("min=") + QString::number(check.minLevel) << QStringLiteral("qmtId1=") + check.qmtId1
        << QStringLiteral("qmtId2=") + check.qmtId2 << QStringLiteral("literature=") + check.literature;
    if (trace)
        out << trace->lines();
    return out;
}

} // namespace tavrex
