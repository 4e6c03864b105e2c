#define QT_USE_QSTRINGBUILDER
#include "clinical/interactionengine.h"

#include "clinical/pairfastpath.h"

#include "core/datamodule.h"
#include "core/diary.h"
#include "core/jetfunctions.h"
#include "core/jetsql.h"
#include "core/rowreader.h"
#include "core/textutil.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace tavrex {

namespace {

const int noLevel = 99;
// A year of patient logs names many pairs; past this many the pair answers are
// dropped and gathered again.
const int maxCachedDirections = 1 << 19;

const QString traceInput = QStringLiteral("----- input parameters -----");
const QString traceMissing = QStringLiteral("----- !!!!! FIGYELEM !!!!! Nincs a gyógyszertörzsben: ");
const QString traceDatas = QStringLiteral("----- qmtId datas -----");
const QString tracePairs = QStringLiteral("----- process interaction pairs -----");
const QString tracePairHead = QStringLiteral("---------- getInteraction ----------");
const QString traceRule = QStringLiteral("----------");
const QString traceLookupError = QStringLiteral("----- ERROR.getHatokodok > ");
const QString traceRouteError = QStringLiteral("----- ERROR.get adm_int > ");
const QString traceOgyiError = QStringLiteral("----- ERROR.ogyi korrekcio > ");
const QString traceParallelError = QStringLiteral("----- ERROR.paruzamos interakcio > ");
const QString traceDirectionError = QStringLiteral("----- ERROR > ");
const QString traceCheckError = QStringLiteral("-----ERROR.getInteractions > ");
const QString traceOgyiSql = QStringLiteral("---OGYI KORREKCIO SQL = ");
const QString traceParallelSql = QStringLiteral("---Párhuzamos interakcio SQL = ");
const QString traceParallelCount = QStringLiteral("---Párhuzamos interakcio recordCount = ");

// --- values -----------------------------------------------------------------

QString textOf(const RowValue &v)
{
    return v.isNull() ? QString() : v.toString();
}

// A field read as an integer; def when it is empty or not a whole number.
int intOr(const RowValue &v, int def)
{
    if (v.isNull())
        return def;
    switch (v.typeId()) {
    case QMetaType::LongLong: {
        const qlonglong x = v.toLongLong();
        return (x < INT_MIN || x > INT_MAX) ? def : int(x);
    }
    case QMetaType::Double: {
        const double x = v.toDouble();
        if (std::isfinite(x) && x == std::floor(x) && std::fabs(x) < 2e9)
            return int(x);
        return def;
    }
    default: {
        bool ok = false;
        const int x = v.toString().trimmed().toInt(&ok);
        return ok ? x : def;
    }
    }
}

// Key under which two texts are equal exactly when the database's text
// collation calls them equal (letters folded one by one, accents kept).
QString foldKey(const QString &s)
{
    bool ascii = true;
    for (QChar c : s)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return s.toLower();
    QString out;
    out.reserve(s.size());
    for (char32_t cp : s.toUcs4()) {
        const char32_t f = QChar::toCaseFolded(cp);
        out.append(QString::fromUcs4(&f, 1));
    }
    return out;
}

// Optional sign and up to 18 digits: an id that goes into a statement as a number.
bool isInteger(const QString &s)
{
    qsizetype i = 0;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        ++i;
    const qsizetype digits = s.size() - i;
    if (digits < 1 || digits > 18)
        return false;
    for (; i < s.size(); ++i)
        if (s[i] < QLatin1Char('0') || s[i] > QLatin1Char('9'))
            return false;
    return true;
}

bool isAscii(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Hash and equality of texts under the text collation, without copies for
// the usual ASCII codes.
struct FoldHash {
    size_t operator()(const QString &s) const
    {
        if (!isAscii(s))
            return qHash(foldKey(s));
        size_t h = 1469598103934665603ull;
        for (QChar c : s) {
            char16_t u = c.unicode();
            if (u >= 'A' && u <= 'Z')
                u = char16_t(u + 32);
            h = (h ^ u) * 1099511628211ull;
        }
        return h;
    }
};

struct FoldEqual {
    bool operator()(const QString &a, const QString &b) const
    {
        if (isAscii(a) && isAscii(b))
            return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
        return foldKey(a) == foldKey(b);
    }
};

using FoldIndex = std::unordered_multimap<QString, int, FoldHash, FoldEqual>;

// Text order without regard to case (QString's case-insensitive order, with a
// quick path for ASCII).
bool lessWithoutCase(const QString &x, const QString &y)
{
    const qsizetype n = qMin(x.size(), y.size());
    const QChar *p = x.constData(), *q = y.constData();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t a = p[i].unicode(), b = q[i].unicode();
        if (a >= 0x80 || b >= 0x80)
            return x.compare(y, Qt::CaseInsensitive) < 0;
        if (a >= 'A' && a <= 'Z')
            a = char16_t(a + 32);
        if (b >= 'A' && b <= 'Z')
            b = char16_t(b + 32);
        if (a != b)
            return a < b;
    }
    return x.size() < y.size();
}

// Rows of one statement, by column number.
struct Rows {
    int cols = 0;
    QStringList names;
    std::vector<RowValue> values;
    int count() const { return cols ? int(values.size() / size_t(cols)) : 0; }
    const RowValue &at(int row, int col) const { return values[size_t(row) * size_t(cols) + size_t(col)]; }
    int column(const QString &name) const
    {
        for (int c = 0; c < names.size(); ++c)
            if (names[c].compare(name, Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    }
};

// A statement exactly as composed (literals in the text), its rows read
// straight into rows.
bool runLiteral(Database *db, const QString &jetSql, Rows &rows, QString *error)
{
    RowReader q(db, jetSql);
    if (!q.isValid()) {
        *error = q.error();
        return false;
    }
    rows.cols = q.columnCount();
    rows.names.clear();
    for (int c = 0; c < rows.cols; ++c)
        rows.names << q.columnName(c);
    rows.values.clear();
    while (q.next())
        for (int c = 0; c < rows.cols; ++c)
            rows.values.emplace_back(q, c);
    if (!q.error().isEmpty()) {
        *error = q.error();
        rows.values.clear();
        return false;
    }
    return true;
}

// Composes a statement with its values as literals: text quoted, an
// interaction id as a number. The database layer runs each statement
// prepared once per shape, its text literals bound as values.
struct Sql {
    QString text(const QString &v) const { return quotedStr(v); }
    QString list(const QStringList &items) const
    {
        QString out;
        for (const QString &item : items) {
            if (!out.isEmpty())
                out += QStringLiteral(", ");
            out += quotedStr(item);
        }
        return out;
    }
    // An interaction id goes in as a number; anything else is quoted so that
    // it stays a value.
    QString number(const QString &n) const { return isInteger(n) ? n : quotedStr(n); }
    bool run(Database *db, const QString &jetSql, Rows &rows, QString *error) const
    {
        return runLiteral(db, jetSql, rows, error);
    }
};

QString byCodeColumn(const QString &code)
{
    return code.size() == 13 ? QStringLiteral("qmt_id") : QStringLiteral("ttt_oep");
}

QString lookupSql(Sql &s, const QString &code, bool withRoute)
{
    return QStringLiteral("select qmthatkod, adm_fi, qmtogyi_fi, alk_id, gy_Nev, gy_Kisz")
           + (withRoute ? QStringLiteral(", adm_int") : QString())
           + QStringLiteral(" from gy_gyogyszer where ")
           + (code.size() == 13 ? QStringLiteral(" qmt_id = ") : QStringLiteral(" ttt_oep = "))
           + s.text(code);
}

QString combinationSql(Sql &s, const QString &qmthatkod)
{
    return QStringLiteral("SELECT QMTHAT_FI FROM GY_KOMBINACIO WHERE QMTKOMB_ID = ") + s.text(qmthatkod);
}

QString routeSql(Sql &s, const QString &code)
{
    return QStringLiteral("SELECT adm_int FROM gy_gyogyszer where ") + byCodeColumn(code) + QLatin1Char('=')
           + s.text(code);
}

// listA/listB (quoted and ", "-joined) and admA/admB (quoted) come formatted.
QString interactionHead(const QString &listA)
{
    return QStringLiteral("SELECT DISTINCT interakcio.qmthat_fi as interakcio__qmthat_fi,  ifsz.intadm_fi as ifsz__intadm_fi,\n"
                          " ifsz2.intadm_fi      as ifsz2__intadm_fi,       interakcio.int_hatas   as interakcio__int_hatas,\n"
                          " interakcio.int_szint as interakcio__int_szint,  ifsz.intfelkor         as ifsz__intfelkor,\n"
                          " ifsz2.intfelkor      as ifsz2__intfelkor,       interakcio.qmthatuj    as interakcio__qmthatuj,\n"
                          " interakcio.inttxt_fi as interakcio__inttxt_fi, interakcio.intirod_fi   as interakcio__intirod_fi,\n"
                          " interakcio.inter_id  as interakcio__inter_id  \n"
                          " FROM (interakcio   LEFT JOIN int_felsziv as ifsz ON interakcio.qmthat_fi = ifsz.qmthat_fi)   LEFT JOIN int_felsziv as ifsz2 ON interakcio.qmthatuj = ifsz2.qmthat_fi \n"
                          " WHERE\n"
                          "interakcio.qmthat_fi IN (")
           + listA + QLatin1Char(')');
}

QString interactionSql(const QString &listA, const QString &listB, const QString &admA, const QString &admB)
{
    return interactionHead(listA) + QStringLiteral("\nAND interakcio.qmthatuj IN (") + listB
           + QStringLiteral(")\n AND (UCase(interakcio.int_hatas) = 'S' OR (UCase(interakcio.int_hatas) = 'L' AND ")
           + admA + QStringLiteral(" = ") + admB
           + QStringLiteral(") OR (UCase(interakcio.int_hatas) = 'M' AND ") + admA + QStringLiteral(" = 'P' AND ")
           + admB + QStringLiteral(" = 'P'))");
}

QString ogyiSql(Sql &s, const QString &interId, const QString &ogyiCode)
{
    const QString n = s.number(interId);
    const QString g = s.text(ogyiCode);
    return QStringLiteral("select min(INT_OSZINT) from INTER_OGYI where INTER_FI = ") + n
           + QStringLiteral(" AND qmtogyi_fi = ") + g + QStringLiteral(" AND INT_OSZINT is not null");
}

QString absorptionSql(Sql &s, const QString &f1, const QString &rA, const QString &f2, const QString &rB)
{
    const QString v1 = s.text(f1);
    const QString v2 = s.text(rA);
    const QString v3 = s.text(f2);
    const QString v4 = s.text(rB);
    return QStringLiteral("Select * From INT_FELSZIV Where (QMTHAT_FI = ") + v1
           + QStringLiteral(" AND INTADM_FI = ") + v2 + QStringLiteral(") Or")
           + QStringLiteral(" (QMTHAT_FI = ") + v3 + QStringLiteral(" AND INTADM_FI = ") + v4 + QLatin1Char(')');
}

QString parallelSql(const QString &suffix, const QString &listA, const QString &listB)
{
    return QStringLiteral("SELECT HATIRANY") + suffix + QStringLiteral(", HATAS") + suffix
           + QStringLiteral(", count(*) FROM INTER_PAR where \nQMTHATKOD1 IN (") + listA
           + QStringLiteral(")\nAND  QMTHATKOD2 IN (") + listB + QStringLiteral(")\ngroup by HATIRANY")
           + suffix + QStringLiteral(", HATAS") + suffix + QStringLiteral("  HAVING count(*) > 2");
}

const QString levelExpression = QStringLiteral(
    "min(iif((Ucase(ifsz.intadm_fi) = 'S' OR UCase(ifsz2.intadm_fi) = 'S') AND UCase(interakcio.int_hatas) = 'S',   \n"
    "iif(interakcio.int_szint < 8,   \n"
    "  iif(ifsz.intadm_fi > ifsz2.intadm_fi ,  interakcio.int_szint + ifsz2.intfelkor,\n"
    "   iif(ifsz.intadm_fi < ifsz2.intadm_fi, interakcio.int_szint + ifsz.intfelkor,\n"
    "    iif(ifsz.intadm_fi = ifsz2.intadm_fi, interakcio.int_szint + ifsz.intfelkor,interakcio.int_szint))),interakcio.int_szint),interakcio.int_szint))");

QString singleDrugSql(const QString &expandedCodes)
{
    return QStringLiteral("SELECT \n") + levelExpression
           + QStringLiteral("\n  AS INT_SZINT, interakcio.qmthatuj, DICT_QMTHATOKOD.QMTHATNEV \n"
                            " FROM ((interakcio\n"
                            "    LEFT JOIN int_felsziv as ifsz ON interakcio.qmthat_fi = ifsz.qmthat_fi)\n"
                            "    LEFT JOIN int_felsziv as ifsz2 ON interakcio.qmthatuj = ifsz2.qmthat_fi)\n"
                            "    INNER JOIN DICT_QMTHATOKOD ON interakcio.qmthatuj = DICT_QMTHATOKOD.QMTHAT_ID\n"
                            " WHERE\n"
                            "interakcio.qmthat_fi IN (")
           + expandedCodes
           + QStringLiteral(")\n group by interakcio.qmthatuj, DICT_QMTHATOKOD.QMTHATNEV\n order by\n")
           + levelExpression + QStringLiteral(", len(qmthatuj)");
}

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

QString pairLine(const QString &label, const DrugRecord &r)
{
    return label + QStringLiteral(" = ") + r.code + QStringLiteral("    fullhatokod = ") + r.ingredientCode
           + QStringLiteral("     adm = ") + r.admCode;
}

// --- cached data --------------------------------------------------------------

// One row of the interaction query as read (step 5.3).
struct RawRow {
    QString f1, a1, a2, h, f2, t, l, n;
    int level = noLevel, k1 = 0, k2 = 0;
    auto tie() const { return std::tie(f1, f2, h, a1, a2, level, k1, k2, t, l, n); }
};

RawRow rawRow(const Rows &rows, int i)
{
    RawRow w;
    w.f1 = upperText(textOf(rows.at(i, 0)));
    w.a1 = upperText(textOf(rows.at(i, 1)));
    w.a2 = upperText(textOf(rows.at(i, 2)));
    w.h = upperText(textOf(rows.at(i, 3)));
    w.level = intOr(rows.at(i, 4), noLevel);
    w.k1 = intOr(rows.at(i, 5), 0);
    w.k2 = intOr(rows.at(i, 6), 0);
    w.f2 = upperText(textOf(rows.at(i, 7)));
    w.t = upperText(textOf(rows.at(i, 8)));
    w.l = upperText(textOf(rows.at(i, 9)));
    w.n = upperText(textOf(rows.at(i, 10)));
    return w;
}

// Steps 5.4 (route correction) and 5.5 (OGYI override) of a row, given the
// override (found, value). overridden: the override lowered the level.
int correctedLevel(const RawRow &w, bool found, int value, bool *overridden)
{
    int level = w.level;
    if ((w.a1 == QLatin1String("S") || w.a2 == QLatin1String("S")) && w.h == QLatin1String("S") && w.level < 8)
        level = w.a1.compare(w.a2) <= 0 ? w.level + w.k1 : w.level + w.k2;
    *overridden = found && value < level;
    return *overridden ? value : level;
}

struct DrugInfo {
    bool found = false;
    DrugRecord record;
    QString route; // adm_int, trimmed and upper-cased
    bool rowsLoaded = false;
    bool rowsKnown = false;
    Rows rows;                 // interaction rows whose qmthat_fi is one of the drug's codes
    FoldIndex rowsByPartner;   // qmthatuj -> row number in rows
    bool parallelKnown = false;
    std::vector<QList<RowValue>> parallel;     // INTER_PAR rows whose QMTHATKOD1 is one of the drug's codes:
                                            // HATIRANY1, HATAS1, HATIRANY2, HATAS2
    std::vector<QString> parallelGroups[2]; // their GROUP BY keys for suffix 1 and 2
    FoldIndex parallelByPartner;            // QMTHATKOD2 -> index in parallel
    bool pairDrugBuilt = false;
    pairfast::PairDrug pairDrug;            // the above in compact form, for the pair fast path
};

// GROUP BY key of a value under the text collation (NULL its own group).
QString groupKey(const RowValue &v)
{
    return v.isNull() ? QStringLiteral("\x01") : foldKey(textOf(v));
}

const QString interactionRowsSql = QStringLiteral(
    "SELECT interakcio.qmthat_fi, interakcio.int_hatas, interakcio.int_szint, interakcio.qmthatuj, "
    "interakcio.inttxt_fi, interakcio.intirod_fi, interakcio.inter_id FROM interakcio");
const QString parallelRowsSql = QStringLiteral("SELECT QMTHATKOD2, HATIRANY1, HATAS1, HATIRANY2, HATAS2 FROM INTER_PAR");

// Tables small enough to hold whole, read once per connection.
struct OgyiTable {
    bool loaded = false;
    bool usable = false; // every INTER_FI and INT_OSZINT a whole number
    QHash<QPair<qlonglong, QString>, int> minimum; // (INTER_FI, folded qmtogyi_fi) -> min(INT_OSZINT)
};

// The interaction and parallel-effect tables whole, their rows by the folded
// first code: read once when many drugs are to come (a patient log), instead
// of two statements per drug.
struct WholeTables {
    bool loaded = false;
    bool usable = false;
    Rows interactions; // the columns of the per-drug statement
    QHash<QString, std::vector<int>> interactionRows;
    Rows parallel; // the columns of the per-drug statement, then QMTHATKOD1
    QHash<QString, std::vector<int>> parallelRows;
};

// The rows of `whole` whose first code is one of codes (under the collation,
// as the statement's IN list takes them).
void pickRows(const Rows &whole, const QHash<QString, std::vector<int>> &byCode, const QStringList &codes,
              Rows &out)
{
    std::vector<int> picked;
    for (const QString &code : codes) {
        const auto it = byCode.constFind(foldKey(code));
        if (it != byCode.constEnd())
            picked.insert(picked.end(), it->begin(), it->end());
    }
    std::sort(picked.begin(), picked.end());
    picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
    out.cols = whole.cols;
    out.names = whole.names;
    out.values.clear();
    out.values.reserve(picked.size() * size_t(whole.cols));
    for (int i : picked)
        for (int c = 0; c < whole.cols; ++c)
            out.values.push_back(whole.at(i, c));
}

struct FelszivTable {
    bool loaded = false;
    bool usable = false;
    QHash<QString, QList<int>> corrections; // folded QMTHAT_FI + "\x1f" + folded INTADM_FI
    QHash<QString, QList<QPair<RowValue, RowValue>>> byCode; // folded QMTHAT_FI -> (INTADM_FI, IntFelKor)
};

// The interaction rows of the first drug, read without the two joins: the
// columns of the interakcio table the query names.
enum FirstColumn { F1, Mode, Level, F2, TextId, LitId, InterId };

// The key under which SELECT DISTINCT takes two rows of the interaction query
// for one: text columns compared under the text collation, the number columns
// (level, corrections, interaction id) by value, and NULL equal to NULL only.
QString distinctKey(const RowValue *values)
{
    static const bool textColumn[11] = {true, true, true, true, false, false, false, true, true, true, false};
    QString key;
    for (int c = 0; c < 11; ++c) {
        const RowValue &v = values[c];
        key += QChar(0x1f);
        if (v.isNull()) {
            key += QChar(1);
        } else if (textColumn[c]) {
            key += QChar(2) + foldKey(textOf(v));
        } else if (v.typeId() == QMetaType::LongLong) {
            key += QChar(3) + QString::number(v.toLongLong());
        } else if (v.typeId() == QMetaType::Double) {
            const double d = v.toDouble();
            if (d == std::floor(d) && std::fabs(d) < 9e15)
                key += QChar(3) + QString::number(qlonglong(d));
            else
                key += QChar(4) + QString::number(d, 'g', 17);
        } else if (v.typeId() == QMetaType::QByteArray) {
            key += QChar(6) + QString::fromLatin1(v.toByteArray().toHex());
        } else {
            key += QChar(5) + v.toString();
        }
    }
    return key;
}

// One row of the interaction query after steps 3 to 9.
struct DirectionRow {
    int levelAfterOgyi = noLevel;
    bool absorption = false; // the absorption step ran
    int finalLevel = noLevel;
    QString entry;
    QString interId; // n, for the traced OGYI statement
    QString ogyiError;
    bool aborted = false; // the direction failed after this row's OGYI step
};

struct ParallelRow {
    QString direction;
    QString kind;
    QString count;
};

// What one direction (A, B) yields apart from the running check.
struct Direction {
    QStringList routeErrors;
    bool queryFailed = false;
    QString error;
    int recordCount = 0;
    std::vector<DirectionRow> rows;
    bool aborted = false;
    struct Parallel {
        bool failed = false;
        QString error;
        std::vector<ParallelRow> rows;
    } parallel[2];

    bool hasErrors() const
    {
        return !routeErrors.isEmpty() || queryFailed || aborted || parallel[0].failed
               || parallel[1].failed
               || std::any_of(rows.begin(), rows.end(),
                              [](const DirectionRow &r) { return !r.ogyiError.isEmpty(); });
    }
};

} // namespace

// --- DrugRecord ---------------------------------------------------------------

QStringList DrugRecord::fields() const
{
    return {ingredientCode, admCode, expandedCodes, ogyiCode, spcId, name, pack};
}

QString DrugRecord::line() const
{
    return code + QLatin1Char('=') + fields().join(QLatin1Char('\t'));
}

// --- engine -------------------------------------------------------------------

// Tells when a connection closes: a function registered on it is destroyed
// with it, and its destructor marks the token.
struct ConnectionToken {
    bool closed = false;
};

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

struct InteractionEngine::Impl {
    Database *db = nullptr; // nullptr: the shared connection
    sqlite3 *handle = nullptr;
    QString path;
    std::shared_ptr<ConnectionToken> token;
    bool caches = true;
    InteractionTrace trace;
    QHash<QString, std::shared_ptr<DrugInfo>> drugs;
    QHash<QPair<QString, QString>, std::shared_ptr<const Direction>> directions;
    OgyiTable ogyi;
    FelszivTable felsziv;
    bool wholeTables = false;
    WholeTables whole;
    pairfast::FoldIds foldIds;
    bool correctionsBuilt = false;
    pairfast::Corrections corrections;
    // The entry texts of the fast path's rows, each once for all drugs.
    std::vector<pairfast::PairTexts> pairTexts;
    QHash<QString, int> pairTextIds;
    // The GROUP BY keys of the parallel rows, each text once for all drugs.
    QSet<QString> groupKeys;
    // The fast path's rows of one code of the whole interaction table, per
    // interaction route and OGYI code (see pairRowsFromWhole()).
    struct KeptPairRow {
        int tableRow;
        qlonglong interId;
        pairfast::PairRow row; // its level before the OGYI override
    };
    struct KeptPairRows {
        bool usable = true;
        std::vector<KeptPairRow> rows;
    };
    QHash<QString, KeptPairRows> wholePairRows;
    bool overrideCodesBuilt = false;
    QSet<QString> overrideCodes; // the folded OGYI codes of the override table

    void forget()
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
        wholePairRows.clear();
        overrideCodesBuilt = false;
        overrideCodes.clear();
    }

    Database *conn() const { return db ? db : sharedConnection(); }

    // The caches belong to one open connection: a connection closed and
    // opened again (even at the same address) starts them afresh.
    void syncConnection()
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
        const QByteArray name = "tavrex_interaction_engine_" + QByteArray::number(quintptr(this), 16);
        // On failure the destructor has already run and marked the token;
        // the caches then live for one call only.
        sqlite3_create_function_v2(h, name.constData(), 0, SQLITE_UTF8, holder, tokenFunction, nullptr, nullptr,
                                   releaseToken);
    }

    ~Impl()
    {
        // Unregister while the connection is still open.
        if (token && !token->closed && handle) {
            const QByteArray name = "tavrex_interaction_engine_" + QByteArray::number(quintptr(this), 16);
            sqlite3_create_function_v2(handle, name.constData(), 0, SQLITE_UTF8, nullptr, nullptr, nullptr,
                                       nullptr, nullptr);
        }
    }

    bool loadDrug(const QString &code, DrugInfo &info, QString *error);
    std::shared_ptr<DrugInfo> drug(const QString &code);
    void loadRows(DrugInfo &info);
    void releaseRows(DrugInfo &info);
    bool loadWholeTables();
    void loadTables();
    // OGYI override of one row; false when the statement has to run.
    bool ogyiFromTable(const QString &interId, const QString &ogyiCode, bool *found, int *value) const;
    std::shared_ptr<const Direction> computeDirection(const DrugRecord &a, const DrugRecord &b,
                                                      const DrugInfo *ia, const DrugInfo *ib);
    void replay(const Direction &d, const DrugRecord &a, const DrugRecord &b, int ta, int tb,
                InteractionCheck &check);
    void direction(const DrugRecord &a, const DrugRecord &b, int ta, int tb, InteractionCheck &check);
    const pairfast::PairDrug &pairDrug(DrugInfo &info);
    bool appendPairRows(const Rows &rows, int i, const QString &rA, const QString *ogyiCode,
                        std::vector<pairfast::PairRow> &out, std::vector<qlonglong> *interIds = nullptr);
    bool pairRowsFromWhole(const DrugInfo &info, std::vector<pairfast::PairRow> &out);
    // The two drugs' compact data for the fast path; false when either cannot give it.
    bool pairDrugs(const DrugRecord &first, const DrugRecord &second, const pairfast::PairDrug **a,
                   const pairfast::PairDrug **b, pairfast::AdmCodes *adm);
};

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

// The fast path's rows of row i of an interaction query of a drug with the
// interaction route code rA and the OGYI code *ogyiCode (the absorption-table
// joins of the row, with their corrections; without an OGYI code, the levels
// before the override, and each row's interaction id in interIds); false
// when the row's OGYI override needs its statement.
bool InteractionEngine::Impl::appendPairRows(const Rows &rows, int i, const QString &rA, const QString *ogyiCode,
                                             std::vector<pairfast::PairRow> &out, std::vector<qlonglong> *interIds)
{
    static const QList<QPair<RowValue, RowValue>> none{qMakePair(RowValue(), RowValue())};
    Rows one;
    one.cols = 11;
    const RowValue &h = rows.at(i, Mode), &f1 = rows.at(i, F1), &f2 = rows.at(i, F2);
    if (f2.isNull() || h.isNull())
        return true;
    const QString mode = textOf(h).toUpper();
    pairfast::Mode m;
    if (mode == QLatin1String("S"))
        m = pairfast::Mode::S;
    else if (mode == QLatin1String("L"))
        m = pairfast::Mode::L;
    else if (mode == QLatin1String("M"))
        m = pairfast::Mode::M;
    else
        return true; // no pair lets the row through
    const int partner = foldIds.id(foldKey(textOf(f2)));
    const auto m1 = felsziv.byCode.constFind(foldKey(textOf(f1)));
    const auto m2 = felsziv.byCode.constFind(foldKey(textOf(f2)));
    const auto &first = f1.isNull() || m1 == felsziv.byCode.constEnd() ? none : *m1;
    const auto &second = m2 == felsziv.byCode.constEnd() ? none : *m2;
    for (const auto &x : first) {
        for (const auto &y : second) {
            one.values = {f1, x.first, y.first, h, rows.at(i, Level), x.second, y.second, f2,
                          rows.at(i, TextId), rows.at(i, LitId), rows.at(i, InterId)};
            const RawRow w = rawRow(one, 0);
            bool found = false;
            int v = INT_MAX;
            if (ogyiCode ? !ogyiFromTable(w.n, *ogyiCode, &found, &v) : !(ogyi.usable && isInteger(w.n))) {
                // the override needs its statement: no fast path for this drug
                return false;
            }
            if (interIds)
                interIds->push_back(w.n.toLongLong());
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
            out.push_back(row);
        }
    }
    return true;
}

// The fast path's rows of a drug from the whole interaction table: the rows
// of each of its codes are worked out once per interaction route and kept
// (many drugs share their group codes); the drug's OGYI override is applied
// to them here. The same rows in the same order as appendPairRows() over the
// rows the drug's query picks; false as there.
bool InteractionEngine::Impl::pairRowsFromWhole(const DrugInfo &info, std::vector<pairfast::PairRow> &out)
{
    if (!overrideCodesBuilt) {
        overrideCodesBuilt = true;
        for (auto it = ogyi.minimum.constBegin(); it != ogyi.minimum.constEnd(); ++it)
            overrideCodes.insert(it.key().second);
    }
    const QString ogyiCode = foldKey(info.record.ogyiCode);
    const bool overrides = overrideCodes.contains(ogyiCode);
    std::vector<std::pair<int, const KeptPairRow *>> picked;
    QSet<QString> codes;
    for (const QString &code : info.record.expandedList) {
        const QString folded = foldKey(code);
        if (codes.contains(folded))
            continue; // the same rows
        codes.insert(folded);
        const QString key = folded + QChar(0x1f) + info.route;
        auto kept = wholePairRows.find(key);
        if (kept == wholePairRows.end()) {
            KeptPairRows k;
            const auto indexes = whole.interactionRows.constFind(folded);
            if (indexes != whole.interactionRows.constEnd()) {
                for (int index : *indexes) {
                    std::vector<pairfast::PairRow> rows;
                    std::vector<qlonglong> interIds;
                    k.usable = appendPairRows(whole.interactions, index, info.route, nullptr, rows, &interIds);
                    if (!k.usable)
                        break;
                    for (size_t r = 0; r < rows.size(); ++r)
                        k.rows.push_back({index, interIds[r], rows[r]});
                }
            }
            if (!k.usable)
                k.rows.clear();
            kept = wholePairRows.insert(key, std::move(k));
        }
        if (!kept->usable)
            return false;
        for (const KeptPairRow &row : kept->rows)
            picked.emplace_back(row.tableRow, &row);
    }
    // The query's rows come in table order, each once.
    std::stable_sort(picked.begin(), picked.end(), [](const auto &x, const auto &y) { return x.first < y.first; });
    out.reserve(picked.size());
    for (const auto &entry : picked) {
        pairfast::PairRow row = entry.second->row;
        if (overrides) {
            // as correctedLevel() does after the route correction
            const auto it = ogyi.minimum.constFind(qMakePair(entry.second->interId, ogyiCode));
            if (it != ogyi.minimum.constEnd() && *it < row.level) {
                row.level = *it;
                row.overridden = true;
            }
        }
        out.push_back(row);
    }
    return true;
}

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
    if (!correctionsBuilt) {
        correctionsBuilt = true;
        for (auto it = felsziv.byCode.constBegin(); it != felsziv.byCode.constEnd(); ++it) {
            const int code = foldIds.id(it.key());
            for (const auto &adm : it.value())
                if (!adm.first.isNull())
                    corrections[pairfast::correctionKey(code, foldIds.id(foldKey(textOf(adm.first))))] +=
                        intOr(adm.second, 0);
        }
    }
    const QString &rA = info.route;
    const bool fromWhole = wholeTables && whole.usable;
    if (fromWhole && !pairRowsFromWhole(info, p.rows)) {
        // the override needs its statement: no fast path for this drug
        p.rows.clear();
        return p;
    }
    for (int i = 0; !fromWhole && i < info.rows.count(); ++i) {
        if (!appendPairRows(info.rows, i, rA, &r.ogyiCode, p.rows)) {
            p.rows.clear();
            return p;
        }
    }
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
    const QString p = QStringLiteral("P");
    adm->same = jetCompare(first.admCode, second.admCode) == 0;
    adm->bothP = jetCompare(first.admCode, p) == 0 && jetCompare(second.admCode, p) == 0;
    return true;
}

// Steps 5.1 to 5.10 for one direction, without the running check. With ia/ib
// (cached drug data) the work is done in memory on the first drug's rows and
// the whole small tables; a statement runs only where they cannot answer.
std::shared_ptr<const Direction> InteractionEngine::Impl::computeDirection(const DrugRecord &a, const DrugRecord &b,
                                                                           const DrugInfo *ia, const DrugInfo *ib)
{
    auto d = std::make_shared<Direction>();
    Database *c = conn();
    const bool cached = ia && ib;
    const QString key = InteractionEngine::pairKey(a.code, b.code);

    // 5.1 interaction route codes
    QString rA, rB;
    if (cached) {
        rA = ia->route;
        rB = ib->route;
    } else {
        for (int side = 0; side < 2; ++side) {
            Sql s;
            Rows rows;
            QString error;
            const QString sql = routeSql(s, side == 0 ? a.code : b.code);
            QString route;
            if (!s.run(c, sql, rows, &error))
                d->routeErrors << traceRouteError + error;
            else if (rows.count() > 0)
                route = trimUpper(textOf(rows.at(0, 0)));
            (side == 0 ? rA : rB) = route;
        }
    }

    // 5.2 interaction query
    std::vector<RawRow> raw;
    if (cached && ia->rowsKnown && felsziv.usable) {
        // the first drug's rows whose second ingredient is one of B's codes
        // and whose mode applies to the two administration codes
        std::vector<int> picked;
        for (const QString &code : b.expandedList) {
            const auto range = ia->rowsByPartner.equal_range(code);
            for (auto it = range.first; it != range.second; ++it)
                picked.push_back(it->second);
        }
        std::sort(picked.begin(), picked.end());
        picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
        // The statement compares the two quoted codes as Jet does, without
        // regard to case.
        const QString p = QStringLiteral("P");
        const bool sameAdm = jetCompare(a.admCode, b.admCode) == 0;
        const bool bothP = jetCompare(a.admCode, p) == 0 && jetCompare(b.admCode, p) == 0;
        // The two LEFT JOINs with INT_FELSZIV and SELECT DISTINCT, on the
        // rows that pass.
        Rows joined;
        joined.cols = 11;
        const QList<QPair<RowValue, RowValue>> none{qMakePair(RowValue(), RowValue())};
        for (int index : picked) {
            // UCase(int_hatas) = 'S' OR ... (a NULL mode matches nothing)
            const RowValue &h = ia->rows.at(index, Mode);
            if (h.isNull())
                continue;
            const QString mode = textOf(h).toUpper();
            if (!(mode == QLatin1String("S") || (mode == QLatin1String("L") && sameAdm)
                  || (mode == QLatin1String("M") && bothP)))
                continue;
            const RowValue &f1 = ia->rows.at(index, F1), &f2 = ia->rows.at(index, F2);
            const auto m1 = felsziv.byCode.constFind(foldKey(textOf(f1)));
            const auto m2 = felsziv.byCode.constFind(foldKey(textOf(f2)));
            const auto &first = f1.isNull() || m1 == felsziv.byCode.constEnd() ? none : *m1;
            const auto &second = m2 == felsziv.byCode.constEnd() ? none : *m2;
            for (const auto &x : first)
                for (const auto &y : second)
                    joined.values.insert(joined.values.end(),
                                         {f1, x.first, y.first, h, ia->rows.at(index, Level), x.second, y.second, f2,
                                          ia->rows.at(index, TextId), ia->rows.at(index, LitId),
                                          ia->rows.at(index, InterId)});
        }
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
    } else {
        Rows rows;
        QString error;
        bool ok;
        ok = runLiteral(c, interactionSql(a.expandedCodes, b.expandedCodes, quotedStr(a.admCode),
                                          quotedStr(b.admCode)),
                        rows, &error);
        if (!ok) {
            d->queryFailed = true;
            d->error = error;
            return d;
        }
        raw.reserve(size_t(rows.count()));
        for (int i = 0; i < rows.count(); ++i)
            raw.push_back(rawRow(rows, i));
    }
    d->recordCount = int(raw.size());

    // 5.3 the rows, in one fixed order (the statement gives none)
    std::sort(raw.begin(), raw.end(), [](const RawRow &x, const RawRow &y) { return x.tie() < y.tie(); });

    const QString S = QStringLiteral("S"), L = QStringLiteral("L"), M = QStringLiteral("M"),
                  P = QStringLiteral("P");
    for (const RawRow &w : raw) {
        DirectionRow out;
        int level;
        QString mark = QStringLiteral("F");
        // 5.4 route correction, 5.5 OGYI override
        {
            out.interId = w.n;
            bool found = false;
            int v = INT_MAX;
            if (!cached || !ogyiFromTable(w.n, a.ogyiCode, &found, &v)) {
                Sql s;
                const QString sql = ogyiSql(s, w.n, a.ogyiCode);
                Rows o;
                QString oerr;
                if (!s.run(c, sql, o, &oerr)) {
                    out.ogyiError = traceOgyiError + oerr;
                } else if (o.count() > 0 && !textOf(o.at(0, 0)).isEmpty()) {
                    found = true;
                    v = intOr(o.at(0, 0), INT_MAX);
                }
            }
            bool overridden = false;
            level = correctedLevel(w, found, v, &overridden);
            if (overridden)
                mark = QStringLiteral("T");
        }
        out.levelAfterOgyi = level;
        // 5.7 route agreement
        const bool runs = !((w.h == L && !(w.a1 == w.a2 && w.a2 == rA && rA == rB))
                            || (w.h == M && !(w.a1 == P && w.a2 == P && rA == P && rB == P)));
        QString t = w.t, l = w.l;
        if (runs) {
            // 5.8 absorption
            int sum = 0;
            if (rA != rB && cached && felsziv.usable) {
                const QString k1 = foldKey(w.f1) + QChar(0x1f) + foldKey(rA);
                const QString k2 = foldKey(w.f2) + QChar(0x1f) + foldKey(rB);
                for (int k : felsziv.corrections.value(k1))
                    sum += k;
                if (k2 != k1)
                    for (int k : felsziv.corrections.value(k2))
                        sum += k;
            } else if (rA != rB) {
                Sql s;
                const QString sql = absorptionSql(s, w.f1, rA, w.f2, rB);
                Rows f;
                QString ferr;
                if (!s.run(c, sql, f, &ferr)) {
                    out.aborted = true;
                    d->aborted = true;
                    d->error = ferr;
                    d->rows.push_back(out);
                    return d;
                }
                const int col = f.column(QStringLiteral("IntFelKor"));
                for (int i = 0; col >= 0 && i < f.count(); ++i)
                    sum += intOr(f.at(i, col), 0);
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
        const QChar tab = QLatin1Char('\t');
        out.entry = InteractionEngine::levelText(level) + QLatin1Char('_') + key + QStringLiteral("=I") + tab + w.f1
                    + tab + w.f2 + tab + t + tab + l + tab + w.n + tab + mark;
        d->rows.push_back(std::move(out));
    }

    // 5.10 parallel interactions
    std::vector<int> pairRows; // the first drug's INTER_PAR rows naming one of B's codes
    const bool inMemory = cached && ia->parallelKnown;
    if (inMemory) {
        for (const QString &code : b.expandedList) {
            const auto range = ia->parallelByPartner.equal_range(code);
            for (auto it = range.first; it != range.second; ++it)
                pairRows.push_back(it->second);
        }
        std::sort(pairRows.begin(), pairRows.end());
        pairRows.erase(std::unique(pairRows.begin(), pairRows.end()), pairRows.end());
    }
    for (int k = 0; k < 2; ++k) {
        const QString suffix = QString::number(k + 1);
        Direction::Parallel &par = d->parallel[k];
        if (inMemory) {
            // GROUP BY direction, kind under the text collation, HAVING count(*) > 2.
            // A group whose members differ in spelling leaves the choice of
            // spelling to the statement, which then runs.
            struct Group {
                RowValue direction, kind;
                int count = 0;
                bool mixed = false;
            };
            QHash<QString, Group> groups;
            for (int index : pairRows) {
                const QList<RowValue> &r = ia->parallel[size_t(index)];
                const RowValue &dir = r[2 * k], &kind = r[2 * k + 1];
                Group &g = groups[ia->parallelGroups[k][size_t(index)]];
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
            if (!mixed) {
                std::sort(par.rows.begin(), par.rows.end(), [](const ParallelRow &x, const ParallelRow &y) {
                    return std::tie(x.direction, x.kind, x.count) < std::tie(y.direction, y.kind, y.count);
                });
                continue;
            }
            par.rows.clear();
        }
        Rows p;
        QString perr;
        bool pok;
        pok = runLiteral(c, parallelSql(suffix, a.expandedCodes, b.expandedCodes), p, &perr);
        if (!pok) {
            par.failed = true;
            par.error = perr;
            continue;
        }
        for (int i = 0; i < p.count(); ++i)
            par.rows.push_back({textOf(p.at(i, 0)), textOf(p.at(i, 1)), textOf(p.at(i, 2))});
        std::sort(par.rows.begin(), par.rows.end(), [](const ParallelRow &x, const ParallelRow &y) {
            return std::tie(x.direction, x.kind, x.count) < std::tie(y.direction, y.kind, y.count);
        });
    }
    return d;
}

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

InteractionEngine::InteractionEngine(Database *db) : d(std::make_unique<Impl>())
{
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
    clearCaches();
}

void InteractionEngine::setCachesEnabled(bool on)
{
    d->caches = on;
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
    d->syncConnection();
    const std::shared_ptr<DrugInfo> info = d->drug(code);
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
    const int ta = t.addRecord(first), tb = t.addRecord(second);
    d->direction(first, second, ta, tb, check);
    d->direction(second, first, tb, ta, check);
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

InteractionCheck InteractionEngine::getInteractions(const QStringList &codes)
{
    d->syncConnection();
    InteractionTrace &t = d->trace;
    t.clear();
    InteractionCheck check;
    try {
        t.add(traceInput);
        t.add(codes);
        QSet<QString> seen;
        QStringList unique;
        for (const QString &code : codes) {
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
        for (int i = 0; i < check.drugs.size(); ++i)
            for (int j = i + 1; j < check.drugs.size(); ++j)
                getInteraction(check.drugs[i], check.drugs[j], check);
        std::stable_sort(check.results.begin(), check.results.end(),
                         [](const QString &x, const QString &y) { return lessWithoutCase(x, y); });
        t.add(QStringLiteral("----- INTERACTION RESULTS (minIntLevel = ") + QString::number(check.minLevel)
              + QStringLiteral("   qmtId1 = ") + check.qmtId1 + QStringLiteral("    qmtId2 = ") + check.qmtId2
              + QStringLiteral(") -----"));
        t.add(check.results);
    } catch (const std::exception &e) {
        t.add(traceCheckError + QString::fromLocal8Bit(e.what()));
    }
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
        const QStringView rest = QStringView(entry).mid(qMin<qsizetype>(4, entry.size()));
        if (!rest.startsWith(k1) && !rest.startsWith(k2))
            continue;
        const QStringList f = entry.split(QLatin1Char('\t'));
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
        const QString candidates[] = {part, part.left(5), part.left(4), part.left(3), part.left(1)};
        for (const QString &c : candidates) {
            const QString code = c.trimmed();
            if (code.isEmpty())
                continue;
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
    return code1.compare(code2) <= 0 ? code1 + QLatin1Char('-') + code2 : code2 + QLatin1Char('-') + code1;
}

QString InteractionEngine::levelText(int level)
{
    if (level < 0)
        return QLatin1Char('-') + QStringLiteral("%1").arg(-qlonglong(level), 3, 10, QLatin1Char('0'));
    return QStringLiteral("%1").arg(level, 3, 10, QLatin1Char('0'));
}

QStringList interactionCheckLines(const InteractionCheck &check, const InteractionTrace *trace)
{
    QStringList out = check.results;
    out << QStringLiteral("min=") + QString::number(check.minLevel) << QStringLiteral("qmtId1=") + check.qmtId1
        << QStringLiteral("qmtId2=") + check.qmtId2 << QStringLiteral("literature=") + check.literature;
    if (trace)
        out << trace->lines();
    return out;
}

} // namespace tavrex
