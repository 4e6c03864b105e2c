#define QT_USE_QSTRINGBUILDER
// The interaction engine's cache: the token that tells when the connection
// the caches belong to closes, and the drugs and tables it loads (each
// drug's record and its rows as the first drug of a pair, the OGYI and
// absorption tables, the two large tables whole).
#include "clinical/interactionengineimpl.h"
#include "clinical/interactionstatements.h"

#include "core/textutil.h"

#include <sqlite3.h>

#include <climits>

namespace tavrex {

using namespace interaction;

namespace {

void tokenFunction(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_null(ctx);
}

void releaseToken(void *p)
{
    auto *holder = static_cast<std::shared_ptr<ConnectionToken> *>(p);
    (*holder)->closed = true;
    delete holder;
}

QByteArray tokenName(const void *impl)
{
    return "tavrex_interaction_engine_" + QByteArray::number(quintptr(impl), 16);
}

} // namespace

InteractionEngine::Impl::~Impl()
{
    // Unregister while the connection is still open.
    if (token && !token->closed && handle)
        sqlite3_create_function_v2(handle, tokenName(this).constData(), 0, SQLITE_UTF8, nullptr, nullptr, nullptr,
                                   nullptr, nullptr);
}

void InteractionEngine::Impl::forget()
{
    drugs.clear();
    directions.clear();
    ogyi = OgyiTable();
    felsziv = FelszivTable();
    whole = WholeTables();
    foldIds.clear();
    correctionsBuilt = false;
    corrections.clear();
    pairTexts.clear();
    pairTextIds.clear();
    groupKeys.clear();
}

void InteractionEngine::Impl::syncConnection()
{
    Database *c = conn();
    sqlite3 *h = c ? c->handle() : nullptr;
    const QString p = c ? c->path() : QString();
    if (h == handle && p == path && (!h || (token && !token->closed)))
        return;
    forget();
    handle = h;
    path = p;
    token.reset();
    if (!h)
        return;
    token = std::make_shared<ConnectionToken>();
    auto *holder = new std::shared_ptr<ConnectionToken>(token);
    // On failure the destructor has already run and marked the token;
    // the caches then live for one call only.
    sqlite3_create_function_v2(h, tokenName(this).constData(), 0, SQLITE_UTF8, holder, tokenFunction, nullptr,
                               nullptr, releaseToken);
}

// Step 1 and 2: the drug's record; false on a database error.
bool InteractionEngine::Impl::loadDrug(const QString &code, DrugInfo &info, QString *error)
{
    info = DrugInfo();
    // An empty code names no drug (it would match packs without a TTT code).
    if (code.trimmed().isEmpty())
        return true;
    Database *c = conn();
    Sql s;
    const QString sql = lookupSql(s, code, caches);
    Rows rows;
    if (!s.run(c, sql, rows, error))
        return false;
    if (rows.count() == 0)
        return true;
    const QString raw = textOf(rows.at(0, 0));
    DrugRecord &r = info.record;
    r.code = code;
    r.ingredientCode = trimUpper(raw);
    r.admCode = textOf(rows.at(0, 1));
    r.ogyiCode = textOf(rows.at(0, 2));
    r.spcId = textOf(rows.at(0, 3));
    r.name = textOf(rows.at(0, 4));
    r.pack = textOf(rows.at(0, 5));
    if (caches)
        info.route = trimUpper(textOf(rows.at(0, 6)));
    QStringList codeLines;
    if (upperText(raw.left(1)) == QLatin1String("Y")) {
        Sql k;
        const QString ksql = combinationSql(k, raw);
        Rows parts;
        if (!k.run(c, ksql, parts, error))
            return false;
        for (int i = 0; i < parts.count(); ++i)
            codeLines << textOf(parts.at(i, 0));
    } else {
        codeLines << r.ingredientCode;
    }
    r.expandedList = expandIngredientCodes(codeLines);
    Sql literal;
    r.expandedCodes = literal.list(r.expandedList);
    info.found = true;
    return true;
}

std::shared_ptr<DrugInfo> InteractionEngine::Impl::drug(const QString &code)
{
    if (caches) {
        const auto it = drugs.constFind(code);
        if (it != drugs.constEnd())
            return *it;
    }
    auto info = std::make_shared<DrugInfo>();
    QString error;
    if (!loadDrug(code, *info, &error)) {
        trace.add(traceLookupError + error);
        info = std::make_shared<DrugInfo>();
        return info; // not kept: the next call tries again
    }
    if (caches)
        drugs.insert(code, info);
    return info;
}

// The drug's interaction rows as the first drug (the interaction query without
// its conditions on the second drug), indexed by the second ingredient, and
// the codes its parallel effects name on the other side. On an error the rows
// stay unknown and every statement runs.
void InteractionEngine::Impl::loadRows(DrugInfo &info)
{
    if (info.rowsLoaded)
        return;
    info.rowsLoaded = true;
    Database *c = conn();
    QString error;
    Rows rows;
    const QString list = info.record.expandedCodes;
    const bool fromWhole = wholeTables && loadWholeTables();
    if (fromWhole)
        pickRows(whole.interactions, whole.interactionRows, info.record.expandedList, info.rows);
    else if (!runLiteral(c, interactionRowsSql + QStringLiteral(" WHERE interakcio.qmthat_fi IN (") + list + ')',
                         info.rows, &error))
        return;
    info.rowsByPartner.reserve(size_t(info.rows.count()));
    for (int i = 0; i < info.rows.count(); ++i)
        if (!info.rows.at(i, F2).isNull())
            info.rowsByPartner.emplace(textOf(info.rows.at(i, F2)), i);
    info.rowsKnown = true;
    if (fromWhole)
        pickRows(whole.parallel, whole.parallelRows, info.record.expandedList, rows);
    else if (!runLiteral(c, parallelRowsSql + QStringLiteral(" WHERE QMTHATKOD1 IN (") + list + ')', rows, &error))
        return;
    for (int i = 0; i < rows.count(); ++i) {
        if (rows.at(i, 0).isNull())
            continue;
        info.parallelByPartner.emplace(textOf(rows.at(i, 0)), int(info.parallel.size()));
        info.parallel.push_back({rows.at(i, 1), rows.at(i, 2), rows.at(i, 3), rows.at(i, 4)});
        for (int k = 0; k < 2; ++k)
            info.parallelGroups[k].push_back(
                *groupKeys.insert(groupKey(rows.at(i, 1 + 2 * k)) + QChar(0x1f) + groupKey(rows.at(i, 2 + 2 * k))));
    }
    info.parallelKnown = true;
}

// With the whole tables read, a drug whose compact form is built gives its
// rows back; the full way reads them from the tables again when it needs them.
void InteractionEngine::Impl::releaseRows(DrugInfo &info)
{
    if (!wholeTables || !whole.usable || !info.pairDrugBuilt || !info.pairDrug.usable)
        return;
    info.rows = Rows();
    info.rowsByPartner = FoldIndex();
    info.parallel = {};
    info.parallelGroups[0] = {};
    info.parallelGroups[1] = {};
    info.parallelByPartner = FoldIndex();
    info.rowsLoaded = info.rowsKnown = info.parallelKnown = false;
}

bool InteractionEngine::Impl::loadWholeTables()
{
    if (whole.loaded)
        return whole.usable;
    whole.loaded = true;
    Database *c = conn();
    QString error;
    if (!runLiteral(c, interactionRowsSql, whole.interactions, &error)
        || !runLiteral(c, parallelRowsSql.left(parallelRowsSql.indexOf(QStringLiteral(" FROM ")))
                              + QStringLiteral(", QMTHATKOD1 FROM INTER_PAR"),
                       whole.parallel, &error)) {
        whole = WholeTables();
        whole.loaded = true;
        return false;
    }
    for (int i = 0; i < whole.interactions.count(); ++i)
        if (!whole.interactions.at(i, F1).isNull())
            whole.interactionRows[foldKey(textOf(whole.interactions.at(i, F1)))].push_back(i);
    for (int i = 0; i < whole.parallel.count(); ++i)
        if (!whole.parallel.at(i, 5).isNull())
            whole.parallelRows[foldKey(textOf(whole.parallel.at(i, 5)))].push_back(i);
    whole.usable = true;
    return true;
}

void InteractionEngine::Impl::loadTables()
{
    Database *c = conn();
    Rows rows;
    QString error;
    if (!ogyi.loaded) {
        ogyi.loaded = true;
        if (runLiteral(c, QStringLiteral("select INTER_FI, qmtogyi_fi, INT_OSZINT from INTER_OGYI"), rows, &error)) {
            ogyi.usable = true;
            for (int i = 0; i < rows.count() && ogyi.usable; ++i) {
                const RowValue id = rows.at(i, 0), group = rows.at(i, 1), level = rows.at(i, 2);
                if (id.isNull() || level.isNull() || group.isNull())
                    continue; // never matched, or left out by "is not null"
                if (id.typeId() != QMetaType::LongLong || level.typeId() != QMetaType::LongLong
                    || level.toLongLong() < INT_MIN || level.toLongLong() > INT_MAX) {
                    ogyi.usable = false;
                    break;
                }
                const QPair<qlonglong, QString> key(id.toLongLong(), foldKey(textOf(group)));
                const int v = int(level.toLongLong());
                const auto it = ogyi.minimum.find(key);
                if (it == ogyi.minimum.end())
                    ogyi.minimum.insert(key, v);
                else if (v < *it)
                    *it = v;
            }
            if (!ogyi.usable)
                ogyi.minimum.clear();
        }
    }
    if (!felsziv.loaded) {
        felsziv.loaded = true;
        if (runLiteral(c, QStringLiteral("select QMTHAT_FI, INTADM_FI, IntFelKor from INT_FELSZIV"), rows, &error)) {
            felsziv.usable = true;
            for (int i = 0; i < rows.count(); ++i) {
                if (rows.at(i, 0).isNull())
                    continue;
                felsziv.byCode[foldKey(textOf(rows.at(i, 0)))] << qMakePair(rows.at(i, 1), rows.at(i, 2));
                if (rows.at(i, 1).isNull())
                    continue;
                felsziv.corrections[foldKey(textOf(rows.at(i, 0))) + QChar(0x1f) + foldKey(textOf(rows.at(i, 1)))]
                    << intOr(rows.at(i, 2), 0);
            }
        }
    }
}

bool InteractionEngine::Impl::ogyiFromTable(const QString &interId, const QString &ogyiCode, bool *found,
                                            int *value) const
{
    if (!ogyi.usable || !isInteger(interId))
        return false;
    const auto it = ogyi.minimum.constFind(qMakePair(interId.toLongLong(), foldKey(ogyiCode)));
    *found = it != ogyi.minimum.constEnd();
    if (*found)
        *value = *it;
    return true;
}

} // namespace tavrex
