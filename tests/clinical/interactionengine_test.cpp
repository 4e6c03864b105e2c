// The interaction engine on small hand-built databases (one per branch of the
// algorithm) and on a generated one. Every list check runs twice, with and
// without the caches, and both must agree to the character, trace included.
#include "clinical/interactionengine.h"
#include "core/datamodule.h"
#include "support/interactionfixture.h"
#include "support/qtprinters.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>


using namespace tavrex;
using namespace tavrex::testfixture;

namespace {

// Drug codes of thirteen characters. The tests pass them to the engine as QMT ids; TTT codes
// elsewhere are nine digits. Lookup keeps the two kinds of code apart.
const QString D1 = QStringLiteral("AAAAAAAAAAAA1");
const QString D2 = QStringLiteral("BBBBBBBBBBBB2");
const QString D3 = QStringLiteral("CCCCCCCCCCCC3");
// Ingredient codes of eight characters. The expansion turns each into its prefixes of 8, 5, 4, 3
// and 1 characters, so an interaction row written for "ABCDE" or "KLMN" still matches these drugs.
const QString I1 = QStringLiteral("ABCDEFGH");
const QString I2 = QStringLiteral("KLMNOPQR");
const QString I3 = QStringLiteral("STUVWXYZ");
// pairKey puts the smaller code first, so D1 and D2 give this key in either order of checking.
const QString K12 = D1 + QStringLiteral("-") + D2;

// The quoted expansions exactly as they appear in the IN lists of the traced interaction
// statements.
const QString I1List = QStringLiteral("'ABCDEFGH', 'ABCDE', 'ABCD', 'ABC', 'A'");
const QString I2List = QStringLiteral("'KLMNOPQR', 'KLMNO', 'KLMN', 'KLM', 'K'");

// An interaction entry of the pair key k.
QString entry(const QString &level, const QString &k, const QString &f1, const QString &f2, const QString &t,
              const QString &l, const QString &n, const QString &mark)
{
    // Builds an interaction entry in the form level_key=I, followed by tab-separated first
    // ingredient, second ingredient, text id, literature id, row id and mark. For example,
    // entry("004", K12, "ABCDE", I2, "100", "200", "7", "F") starts
    // "004_AAAAAAAAAAAA1-BBBBBBBBBBBB2=I\tABCDE". The rows below expect mark "T" where an OGYI
    // override lowered the level. Parallel entries use "=P" instead of "=I".
    return level + QStringLiteral("_") + k + QStringLiteral("=I\t") + f1 + QStringLiteral("\t") + f2
           + QStringLiteral("\t") + t + QStringLiteral("\t") + l + QStringLiteral("\t") + n + QStringLiteral("\t")
           + mark;
}

// What the pair fast path met over a set of pairs.
struct FastPathTally {
    int pairs = 0;    // ordered pairs tried
    int answered = 0; // pairs the fast path answered
    int setFirst = 0, setSecond = 0; // direction that set the minimum (from no level before)
    int contraindicated = 0, other = 0; // levels below 4, and 4 and 5
    int parallel = 0;   // directions with parallel entries
    int literature = 0; // pairs with a literature string
};

// The engine's pair fast path against its pair check (getInteraction) for
// every ordered pair of drugs, from a range of levels found before the pair:
// the same minimum, the same pair that set it, the same literature string.
void expectFastPathAgrees(Database &db, const QList<DrugRecord> &drugs, FastPathTally *tally = nullptr,
                          bool wholeTables = false)
{
    // Counts go into a local tally and are copied out at the end, only when the caller passed a
    // tally.
    FastPathTally t;
    // The fast engine may read each drug's rows on its own or take whole tables. The plain engine
    // answers every pair through getInteraction, so it is the reference.
    InteractionEngine fast(&db);
    fast.setWholeTables(wholeTables);
    InteractionEngine plain(&db);
    for (const DrugRecord &a : drugs) {
        for (const DrugRecord &b : drugs) {
            // A drug is never paired with itself. Ordered pairs cover both directions, so (a, b)
            // and (b, a) are each tried.
            if (a.code == b.code)
                continue;
            ++t.pairs;
            InteractionEngine::PairEffect effect;
            // When pairEffect declines, the pair counts only as tried and nothing is compared for
            // it.
            if (!fast.pairEffect(a, b, &effect))
                continue;
            ++t.answered;
            const std::string pair = (a.code + QStringLiteral(" ") + b.code).toStdString();
            // Starting minimums run from 99 down to -1. This checks both the case where the pair
            // lowers the running minimum and the case where an earlier lower level must be left
            // alone.
            for (int before : {99, 9, 7, 6, 5, 4, 3, 2, 1, 0, -1}) {
                InteractionCheck probe;
                probe.minLevel = before;
                // getInteraction lowers probe.minLevel from the starting value and records in
                // qmtId1 the drug of the direction that set it.
                plain.getInteraction(a, b, probe);
                int level = before;
                // apply lowers level in place and returns 0, 1 or 2. The expected value is 0 when
                // the probe set no pair, 1 when the first drug a set it, and 2 otherwise.
                const int setter = effect.apply(level);
                const int expected = probe.qmtId1.isEmpty() ? 0 : probe.qmtId1 == a.code ? 1 : 2;
                EXPECT_EQ(level, probe.minLevel) << pair << " from " << before;
                EXPECT_EQ(setter, expected) << pair << " from " << before;
                // Tallies and the literature comparison use only the start of 99, the case with no
                // level found before the pair.
                if (before != 99)
                    continue;
                t.setFirst += setter == 1;
                t.setSecond += setter == 2;
                t.contraindicated += level < 4;
                t.other += level == 4 || level == 5;
                t.parallel += effect.parallel[0] + effect.parallel[1];
                // Puts the probe's results in ascending case-insensitive order, the order the list
                // checks' results have in these tests. literatureIds therefore reads the entries
                // in the same order as it does after a list check.
                std::stable_sort(probe.results.begin(), probe.results.end(), [](const QString &x, const QString &y) {
                    return x.compare(y, Qt::CaseInsensitive) < 0;
                });
                QString literature;
                EXPECT_TRUE(fast.pairLiterature(a, b, &literature)) << pair;
                EXPECT_EQ(literature, InteractionEngine::literatureIds(probe.results, a.code, b.code)) << pair;
                t.literature += !literature.isEmpty();
            }
            // An empty list check restarts the plain engine's trace, so it does not grow across
            // every pair and every starting minimum.
            plain.getInteractions({}); // empties the trace
        }
    }
    if (tally)
        *tally = t;
}

// Gives each test a fresh schema database in its own temporary directory, and an engine with
// caches on bound to that database.
class InteractionEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A temporary directory that failed to be created would leave no place for the database
        // file.
        ASSERT_TRUE(dir.isValid());
        QString error;
        ASSERT_TRUE(createSchemaDatabase(db, dir.filePath(QStringLiteral("ref.sqlite")), &error))
            << error.toStdString();
    }

    // Inserts one drug record. By default it has administration and route "O", OGYI group "G1" and
    // no TTT code. Its name is "Név " plus the code's first character and its last field is "ALK"
    // plus the code's last character; both appear in the traced drug line. The ASSERT returns only
    // from this helper, so the test records the failure and then runs on.
    void drug(const QString &code, const QString &ingredient, const QString &adm = QStringLiteral("O"),
              const QString &route = QStringLiteral("O"), const QString &ogyi = QStringLiteral("G1"),
              const QString &ttt = QString())
    {
        ASSERT_TRUE(insertDrug(db, {code, ttt, ingredient, adm, route, ogyi, QStringLiteral("Név ") + code.left(1),
                                    QStringLiteral("10x"), QStringLiteral("ALK") + code.right(1)}))
            << db.lastError().toStdString();
    }
    // Inserts one interaction row. With the defaults, an entry carries text id "100" and
    // literature id "200", and the literature string of its pair reads "200=100+".
    void interaction(const QString &f1, const QString &f2, const QString &mode, const QVariant &level,
                     qlonglong id = 1, const QString &text = QStringLiteral("100"),
                     const QString &lit = QStringLiteral("200"))
    {
        ASSERT_TRUE(insertInteraction(db, f1, f2, mode, level, text, lit, id));
    }

    // The list check with the caches on (the test's engine, warm when it ran
    // before) and on a fresh engine with the caches off: both must agree.
    InteractionCheck check(const QStringList &codes)
    {
        // The test's own engine keeps its caches across calls, so a second check of the same codes
        // in one test is answered warm.
        InteractionCheck a = engine.getInteractions(codes);
        InteractionEngine reference(&db);
        // A new engine per call with caches off reads every answer from the database. It is the
        // cold reference for the comparison.
        reference.setCachesEnabled(false);
        const InteractionCheck b = reference.getInteractions(codes);
        EXPECT_EQ(a.results, b.results);
        EXPECT_EQ(a.minLevel, b.minLevel);
        EXPECT_EQ(a.qmtId1, b.qmtId1);
        EXPECT_EQ(a.qmtId2, b.qmtId2);
        EXPECT_EQ(a.literature, b.literature);
        // Traces are compared item by item, so an answer from a cache must write the same trace
        // lines as one read from the database.
        EXPECT_EQ(engine.trace().items(), reference.trace().items());
        // Every check also runs the pair fast path over every ordered pair of the drugs the check
        // resolved.
        expectFastPathAgrees(db, a.drugs);
        return a;
    }

    // Counts trace lines equal to the whole text given, not lines that only contain it.
    int traceCount(const QString &line) const { return int(engine.trace().lines().count(line)); }

    // Members are built in declaration order, so the directory exists before the database and the
    // database before the engine that holds its pointer. They are destroyed in reverse order.
    QTemporaryDir dir;
    Database db;
    InteractionEngine engine{&db};
};

// --- the whole trace of one small check ------------------------------------------

QString interactionStatement(const QString &listA, const QString &listB, const QString &admA, const QString &admB)
{
    // The expected text of one traced interaction statement. %3 and %4 are the two drugs'
    // administrations, and each appears twice. Mode S always matches, mode L matches only when the
    // administrations are equal, and mode M matches only when both are P.
    return QStringLiteral(
               "SELECT DISTINCT interakcio.qmthat_fi as interakcio__qmthat_fi,  ifsz.intadm_fi as ifsz__intadm_fi,\n"
               " ifsz2.intadm_fi      as ifsz2__intadm_fi,       interakcio.int_hatas   as interakcio__int_hatas,\n"
               " interakcio.int_szint as interakcio__int_szint,  ifsz.intfelkor         as ifsz__intfelkor,\n"
               " ifsz2.intfelkor      as ifsz2__intfelkor,       interakcio.qmthatuj    as interakcio__qmthatuj,\n"
               " interakcio.inttxt_fi as interakcio__inttxt_fi, interakcio.intirod_fi   as interakcio__intirod_fi,\n"
               " interakcio.inter_id  as interakcio__inter_id  \n"
               " FROM (interakcio   LEFT JOIN int_felsziv as ifsz ON interakcio.qmthat_fi = ifsz.qmthat_fi)   "
               "LEFT JOIN int_felsziv as ifsz2 ON interakcio.qmthatuj = ifsz2.qmthat_fi \n"
               " WHERE\n"
               "interakcio.qmthat_fi IN (%1)\n"
               "AND interakcio.qmthatuj IN (%2)\n"
               " AND (UCase(interakcio.int_hatas) = 'S' OR (UCase(interakcio.int_hatas) = 'L' AND '%3' = '%4') OR "
               "(UCase(interakcio.int_hatas) = 'M' AND '%3' = 'P' AND '%4' = 'P'))")
        .arg(listA, listB, admA, admB);
}

// Expected trace of the parallel lookups for one direction. Side 1 and side 2 each get a statement
// grouped by that side's direction and effect, followed by its record count. Only groups of more
// than two rows come back.
QStringList parallelTrace(const QString &listA, const QString &listB, int countA, int countB)
{
    QStringList out;
    const int counts[] = {countA, countB};
    // s picks HATIRANY1/HATAS1 and then HATIRANY2/HATAS2; counts[s - 1] is that statement's
    // expected record count.
    for (int s = 1; s <= 2; ++s) {
        out << QStringLiteral("---Párhuzamos interakcio SQL = SELECT HATIRANY%1, HATAS%1, count(*) FROM INTER_PAR where \n"
                              "QMTHATKOD1 IN (%2)\n"
                              "AND  QMTHATKOD2 IN (%3)\n"
                              "group by HATIRANY%1, HATAS%1  HAVING count(*) > 2")
                   .arg(s)
                   .arg(listA, listB);
        out << QStringLiteral("---Párhuzamos interakcio recordCount = %1").arg(counts[s - 1]);
    }
    return out;
}

// D1 has administration O and D2 has P. The only row goes from "ABCDE", a prefix of I1, to I2 with
// mode S, level 4 and row id 7, so only the D1 to D2 direction finds it.
TEST_F(InteractionEngineTest, TraceOfOneCheckLineByLine)
{
    drug(D1, I1, "O", "O", "G1");
    drug(D2, I2, "P", "O", "G2");
    interaction(QStringLiteral("ABCDE"), I2, QStringLiteral("S"), 4, 7);

    const InteractionCheck c = check({D1, D2});
    const QString result = entry("004", K12, "ABCDE", I2, "100", "200", "7", "F");
    const QString line1 = D1 + "=ABCDEFGH\tO\t" + I1List + "\tG1\tALK1\tNév A\t10x";
    const QString line2 = D2 + "=KLMNOPQR\tP\t" + I2List + "\tG2\tALK2\tNév B\t10x";

    // The trace lists the input codes as given, then one line per resolved drug, then a header per
    // pair with the pair's two drugs and the running minimum before the pair.
    QStringList expected{"----- input parameters -----", D1, D2, "----- qmtId datas -----", line1, line2,
                         "----- process interaction pairs -----", "---------- getInteraction ----------",
                         "qmtid1 = AAAAAAAAAAAA1    fullhatokod = ABCDEFGH     adm = O",
                         "qmtid2 = BBBBBBBBBBBB2    fullhatokod = KLMNOPQR     adm = P", "----------",
                         "minLevel = 99", "----------"};
    // One row is found. The OGYI query uses that row's id 7 and the first drug's group G1. No OGYI
    // row exists, so level 4 stands.
    expected << interactionStatement(I1List, I2List, "O", "P") << "----- recordCount = 1 -----"
             << "---OGYI KORREKCIO SQL = select min(INT_OSZINT) from INTER_OGYI where INTER_FI = 7 AND qmtogyi_fi = "
                "'G1' AND INT_OSZINT is not null";
    // No parallel groups, so both counts are 0, and the entry is written after the parallel
    // lookups.
    expected << parallelTrace(I1List, I2List, 0, 0) << result << "----------";
    // The reverse direction queries with the lists and administrations swapped. Mode S would
    // match, but no row goes from I2 to I1.
    expected << interactionStatement(I2List, I1List, "P", "O") << "----- recordCount = 0 -----";
    expected << parallelTrace(I2List, I1List, 0, 0) << "----------";
    expected << "----- INTERACTION RESULTS (minIntLevel = 4   qmtId1 = AAAAAAAAAAAA1    qmtId2 = BBBBBBBBBBBB2) -----"
             << result;

    EXPECT_EQ(engine.trace().items(), expected);
    EXPECT_EQ(c.results, QStringList{result});
    EXPECT_EQ(c.minLevel, 4);
    EXPECT_EQ(c.qmtId1, D1);
    EXPECT_EQ(c.qmtId2, D2);
    // The literature string takes each entry of the pair that set the minimum as literature id,
    // "=", text id, "+".
    EXPECT_EQ(c.literature, "200=100+");
    ASSERT_EQ(c.drugs.size(), 2);
    EXPECT_EQ(c.drugs[0].line(), line1);

    // saveTrace writes the items joined by newlines, with a newline after the last one.
    const QString file = dir.filePath("trace.txt");
    ASSERT_TRUE(engine.saveTrace(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), expected.join('\n') + '\n');

    // interactionCheckLines gives the results first and then the four summary lines.
    EXPECT_EQ(interactionCheckLines(c),
              (QStringList{result, "min=4", "qmtId1=" + D1, "qmtId2=" + D2, "literature=200=100+"}));
    // The next check starts a new trace.
    check({D2});
    // A single drug forms no pair, so the new trace ends with minimum 99 and empty pair codes.
    EXPECT_EQ(engine.trace().items().first(), "----- input parameters -----");
    EXPECT_EQ(engine.trace().items().last(),
              "----- INTERACTION RESULTS (minIntLevel = 99   qmtId1 =     qmtId2 = ) -----");
}

// --- one interaction row through route correction, OGYI override, absorption --------

struct LevelCase {
    const char *name;
    const char *mode;
    QVariant level;
    std::vector<std::tuple<QString, QString, int>> felsziv; // ingredient, route, correction
    const char *admA, *admB;       // adm_fi
    const char *routeA, *routeB;   // adm_int
    std::optional<std::pair<QString, int>> ogyi; // group, override level (interaction 1)
    QString expected;              // the one entry ("" for none)
    // The check's minimum, which can differ from the entry's level. In "absorption adds", level 3
    // is raised to 6 in the entry but the minimum stays 3. In every row below, the minimum is the
    // lower of the level before absorption and the level after it.
    int min;
};

// One interaction row A to B per case, each case in a database of its own. The route rows say that
// the correction applies only for mode S, a level of at most 7 and an S route on one side, and
// that it uses the correction of the side whose route sorts first. So routes O(-1) and S(-3) give
// 5-1=4, while S(-1) and O(-3) give 5-3=2.
TEST_F(InteractionEngineTest, LevelOfOneRow)
{
    const QString A = QStringLiteral("ABCDEFGH"), B = QStringLiteral("KLMNOPQR");
    // Entries of these cases have row id 1. Only the absorption and OGYI rows pass other text,
    // literature or mark values.
    auto E = [&](const char *level, const char *t = "100", const char *l = "200", const char *mark = "F") {
        return entry(level, K12, A, B, t, l, "1", mark);
    };
    // A level that is not a number gives 7 when absorption runs and 99 when it does not. An OGYI
    // level below the row's level replaces it and marks the entry "T". An OGYI row of a group
    // other than the first drug's G1 is ignored. An absorption sum taking 9 past 10 gives an entry
    // at 7 here.
    const std::vector<LevelCase> cases = {
        {"plain", "S", 5, {}, "O", "O", "O", "O", {}, E("005"), 5},
        {"first route sorts first", "S", 5, {{A, "O", -1}, {B, "S", -3}}, "O", "O", "O", "O", {}, E("004"), 4},
        {"second route sorts first", "S", 5, {{A, "S", -1}, {B, "O", -3}}, "O", "O", "O", "O", {}, E("002"), 2},
        {"empty route sorts first", "S", 5, {{A, "S", -1}}, "O", "O", "O", "O", {}, E("005"), 5},
        {"no S route", "S", 5, {{A, "O", -1}, {B, "T", -3}}, "O", "O", "O", "O", {}, E("005"), 5},
        {"level 8 not corrected", "S", 8, {{A, "S", -3}, {B, "S", -3}}, "O", "O", "O", "O", {}, E("008"), 8},
        {"level 7 corrected", "S", 7, {{A, "S", -3}, {B, "S", -1}}, "O", "O", "O", "O", {}, E("004"), 4},
        {"mode L not corrected", "L", 5, {{A, "S", -3}}, "O", "O", "O", "O", {}, E("005"), 5},
        {"mode L other administration", "L", 5, {}, "O", "P", "O", "O", {}, QString(), 99},
        {"mode M both P", "M", 5, {}, "P", "P", "P", "P", {}, E("005"), 5},
        {"mode M one P", "M", 5, {}, "P", "O", "P", "P", {}, QString(), 99},
        {"mode X never", "X", 5, {}, "O", "O", "O", "O", {}, QString(), 99},
        {"lower-case mode", "s", 5, {}, "O", "O", "O", "O", {}, E("005"), 5},
        {"no level, absorption runs", "S", QVariant(), {}, "O", "O", "O", "O", {}, E("007"), 7},
        {"text level, absorption runs", "S", QStringLiteral("n.a."), {}, "O", "O", "O", "O", {}, E("007"), 7},
        {"text level, no absorption", "L", QStringLiteral("n.a."), {}, "O", "O", "O", "O", {}, E("099"), 99},
        {"mode L all routes equal", "L", QVariant(), {{A, "O", 0}, {B, "O", 0}}, "O", "O", "O", "O", {}, E("007"), 7},
        {"OGYI below", "S", 5, {}, "O", "O", "O", "O", std::make_pair(QString("G1"), 3), E("003", "100", "200", "T"), 3},
        {"OGYI equal", "S", 5, {}, "O", "O", "O", "O", std::make_pair(QString("G1"), 5), E("005"), 5},
        {"OGYI above", "S", 5, {}, "O", "O", "O", "O", std::make_pair(QString("G1"), 6), E("005"), 5},
        {"OGYI of another group", "S", 5, {}, "O", "O", "O", "O", std::make_pair(QString("G2"), 1), E("005"), 5},
        {"absorption adds", "S", 3, {{A, "O", 2}, {B, "T", 1}}, "O", "O", "O", "T", {}, E("006", "11000", "-1"), 3},
        {"absorption lowers", "S", 5, {{A, "O", -2}}, "O", "O", "O", "T", {}, E("003"), 3},
        {"absorption above 10", "S", 9, {{A, "O", 3}}, "O", "O", "O", "T", {}, E("007", "11000", "-1"), 7},
        {"correction then absorption", "S", 3, {{A, "O", 2}, {B, "S", 1}}, "O", "O", "O", "S", {},
         E("008", "11000", "-1"), 5},
        {"absorption after OGYI", "S", 6, {{A, "O", 1}}, "O", "O", "O", "T", std::make_pair(QString("G1"), 2),
         E("003", "11000", "-1", "T"), 2},
    };
    for (const LevelCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh database per case keeps one case's interaction, route and OGYI rows out of the
        // next case.
        QTemporaryDir caseDir;
        Database caseDb;
        QString error;
        ASSERT_TRUE(createSchemaDatabase(caseDb, caseDir.filePath("c.sqlite"), &error)) << error.toStdString();
        // D1 is in group G1 and D2 in G2, so only an OGYI row of G1 can override a level of the D1
        // to D2 row.
        ASSERT_TRUE(insertDrug(caseDb, {D1, "", A, c.admA, c.routeA, "G1", "a", "b", "c"}));
        ASSERT_TRUE(insertDrug(caseDb, {D2, "", B, c.admB, c.routeB, "G2", "a", "b", "c"}));
        ASSERT_TRUE(insertInteraction(caseDb, A, B, c.mode, c.level, "100", "200", 1));
        for (const auto &[code, route, k] : c.felsziv)
            ASSERT_TRUE(insertFelsziv(caseDb, code, route, k));
        if (c.ogyi) {
            ASSERT_TRUE(insertOgyi(caseDb, 1, c.ogyi->first, c.ogyi->second));
        }
        // A new engine for each setting, so the uncached run cannot reuse answers from the cached
        // one.
        for (bool caches : {true, false}) {
            InteractionEngine e(&caseDb);
            e.setCachesEnabled(caches);
            const InteractionCheck r = e.getInteractions({D1, D2});
            EXPECT_EQ(r.results, c.expected.isEmpty() ? QStringList() : QStringList{c.expected}) << caches;
            EXPECT_EQ(r.minLevel, c.min) << caches;
            // The pair codes are set exactly when some level below 99 was reached, and then the
            // first drug of the pair is D1.
            EXPECT_EQ(r.qmtId1, c.min < 99 ? D1 : QString()) << caches;
        }
    }
}

// --- drugs and codes -----------------------------------------------------------------

TEST_F(InteractionEngineTest, RepeatedCodesTakePartOnce)
{
    drug(D1, I1);
    drug(D2, I2);
    interaction(I1, I2, "S", 4);
    // D2.toLower() resolves to the same drug as D2, and repeats collapse, so five codes make two
    // drugs and one pair.
    const InteractionCheck c = check({D1, D2, D1, D2.toLower(), D1});
    ASSERT_EQ(c.drugs.size(), 2);
    EXPECT_EQ(c.results, QStringList{entry("004", K12, I1, I2, "100", "200", "1", "F")});
    // One getInteraction block covers both directions of the unordered pair.
    EXPECT_EQ(traceCount("---------- getInteraction ----------"), 1);
    // the input is traced as given
    EXPECT_EQ(engine.trace().items().mid(0, 6),
              (QStringList{"----- input parameters -----", D1, D2, D1, D2.toLower(), D1}));
}

TEST_F(InteractionEngineTest, TttCodeForDrugAndRoute)
{
    const QString ttt = QStringLiteral("123456789");
    // D1 is given TTT code 123456789 and route T, while D2 has route O.
    drug(D1, I1, "O", "T", "G1", ttt);
    drug(D2, I2, "O", "O", "G2");
    interaction(I1, I2, "S", 3);
    ASSERT_TRUE(insertFelsziv(db, I1, "T", 2));
    // A drug named by its TTT code keeps that code in the record, in the pair key and in qmtId1.
    const InteractionCheck c = check({ttt, D2});
    ASSERT_EQ(c.drugs.size(), 2);
    EXPECT_EQ(c.drugs[0].code, ttt);
    // the route "T" of the TTT drug differs from "O": the absorption sum (2) applies
    EXPECT_EQ(c.results, QStringList{entry("005", ttt + "-" + D2, I1, I2, "11000", "-1", "1", "F")});
    EXPECT_EQ(c.minLevel, 3);
    EXPECT_EQ(c.qmtId1, ttt);
    EXPECT_EQ(c.literature, "-1=11000+");
    // literatureIds finds the pair whichever of its two codes is given first.
    EXPECT_EQ(InteractionEngine::literatureIds(c.results, D2, ttt), "-1=11000+");

    // A QMT id is never looked up as a TTT code and the other way round.
    DrugRecord r;
    EXPECT_FALSE(engine.getHatokodok("12345678", &r));
    EXPECT_FALSE(engine.getHatokodok(D1.left(9), &r));
    EXPECT_TRUE(engine.getHatokodok(D1, &r));
}

// An ingredient code starting with "Y" is expanded through its combination rows into the parts'
// codes. A row holding a comma contributes only the code before the comma.
TEST_F(InteractionEngineTest, CombinationProductAndCommaLines)
{
    const QString Y = QStringLiteral("Y0000001");
    const QString target = QStringLiteral("MNOPQRST");
    drug(D1, Y);
    drug(D2, target);
    // Leading and trailing spaces are trimmed and the code is upper-cased. Expansion uses only
    // "TUVWXYZQ", so the row from I3 matches neither D1 nor D3.
    drug(D3, QStringLiteral(" tuvwxyzq,STUVWXYZ "));
    ASSERT_TRUE(insertCombination(db, Y, I1));
    ASSERT_TRUE(insertCombination(db, Y, "KLMNOPQR,STUVWXYZ"));
    interaction("KLMN", target, "S", 4, 1, "101", "201");
    interaction("ABC", target, "S", 6, 2, "102", "202");
    interaction(I3, target, "S", 2, 3, "103", "203"); // after a comma: neither D1's nor D3's
    interaction("TUVWX", target, "S", 5, 4, "104", "204");

    const InteractionCheck c = check({D1, D2, D3});
    ASSERT_EQ(c.drugs.size(), 3);
    EXPECT_EQ(c.drugs[0].ingredientCode, Y);
    EXPECT_EQ(c.drugs[0].expandedCodes, I1List + ", " + I2List);
    EXPECT_EQ(c.drugs[2].ingredientCode, "TUVWXYZQ,STUVWXYZ");
    EXPECT_EQ(c.drugs[2].expandedCodes, "'TUVWXYZQ', 'TUVWX', 'TUVW', 'TUV', 'T'");
    const QString k23 = D2 + "-" + D3;
    // Results come in level order across pairs, and the D2-D3 entry sits between the two D1-D2
    // ones.
    EXPECT_EQ(c.results, (QStringList{entry("004", K12, "KLMN", target, "101", "201", "1", "F"),
                                      entry("005", k23, "TUVWX", target, "104", "204", "4", "F"),
                                      entry("006", K12, "ABC", target, "102", "202", "2", "F")}));
    EXPECT_EQ(c.minLevel, 4);
    // Level 4 of D1-D2 is the minimum, so the literature holds both of that pair's entries and
    // none of D2-D3.
    EXPECT_EQ(c.literature, "201=101+202=102+");
}

// A single eight-character code expands into itself and its prefixes of 5, 4, 3 and 1 characters.
TEST_F(InteractionEngineTest, ExpansionOfCodeLines)
{
    EXPECT_EQ(InteractionEngine::expandIngredientCodes({"ABCDEFGH"}),
              (QStringList{"ABCDEFGH", "ABCDE", "ABCD", "ABC", "A"}));
    // Only the text before a comma is used. Prefixes already listed are dropped whatever their
    // case, so "abcdxxxx" adds only itself and "abcdx". A two-character code stays as it is.
    EXPECT_EQ(InteractionEngine::expandIngredientCodes({"ABCDEFGH,XYZ", "abcdxxxx", "AB"}),
              (QStringList{"ABCDEFGH", "ABCDE", "ABCD", "ABC", "A", "abcdxxxx", "abcdx", "AB"}));
    // Surrounding spaces are trimmed. An empty entry and a lone comma add nothing.
    EXPECT_EQ(InteractionEngine::expandIngredientCodes({" AB CDEF ", "", ","}),
              (QStringList{"AB CDEF", "AB C", "AB"}));
}

// The statement is DISTINCT, so identical rows come back once. Rows whose only difference is the
// case of the mode are also one row, while the level texts "n.a." and "N.A." stay two rows.
TEST_F(InteractionEngineTest, DistinctRowsOfTheInteractionQuery)
{
    drug(D1, I1);
    drug(D2, I2);
    interaction(I1, I2, "S", 4, 1);
    interaction(I1, I2, "S", 4, 1);                          // the same row again
    interaction(I1, I2, "s", 4, 1);                          // equal texts ignore case
    interaction(I1, I2, "L", QStringLiteral("n.a."), 2, "101", "201");
    interaction(I1, I2, "L", QStringLiteral("N.A."), 2, "101", "201"); // a level is not a text: two rows
    ASSERT_TRUE(insertFelsziv(db, I1, "S", -1));
    ASSERT_TRUE(insertFelsziv(db, I1, "S", -1));
    ASSERT_TRUE(insertFelsziv(db, I2, "o", 0));
    ASSERT_TRUE(insertFelsziv(db, I2, "O", 0));
    const InteractionCheck c = check({D1, D2});
    const QString l = entry("099", K12, I1, I2, "101", "201", "2", "F");
    // The two text-level rows in mode L get no absorption, so both become 099 entries next to the
    // level-4 entry.
    EXPECT_EQ(c.results, (QStringList{entry("004", K12, I1, I2, "100", "200", "1", "F"), l, l}));
    // Only the D1 to D2 statement finds rows, three of them. The reverse one finds none.
    EXPECT_EQ(traceCount("----- recordCount = 3 -----"), 1);
}

// --- the running minimum -------------------------------------------------------------

TEST_F(InteractionEngineTest, ParallelOnlyGives98)
{
    // No interaction row exists, so only parallel entries can appear.
    drug(D1, I1);
    drug(D2, I2);
    // One row reaches D2 through the prefix "KLMN" and two through I2, making three matching rows
    // for each side's group.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(insertParallel(db, I1, i == 0 ? "KLMN" : I2, "+", "QT", "-", "X"));
    // These rows form a group of two, which the HAVING count(*) > 2 leaves out.
    for (int i = 0; i < 2; ++i) // two pairs are not enough
        ASSERT_TRUE(insertParallel(db, "ABCDE", I2, "+", "SER", "+", "SER"));
    const InteractionCheck c = check({D1, D2});
    // A parallel entry with no interaction level is placed at 98, one below the starting 99. It
    // has one entry per side: direction, effect and group size.
    EXPECT_EQ(c.results, (QStringList{"098_" + K12 + "=P\t+\tQT\t3", "098_" + K12 + "=P\t-\tX\t3"}));
    EXPECT_EQ(c.minLevel, 98);
    // A parallel entry lowers the minimum but does not set the pair codes or literature.
    EXPECT_EQ(c.qmtId1, QString());
    EXPECT_EQ(c.qmtId2, QString());
    EXPECT_EQ(c.literature, QString());
    // Each side's statement in the D1 to D2 direction returns one group, and the reverse direction
    // finds none.
    EXPECT_EQ(traceCount("---Párhuzamos interakcio recordCount = 1"), 2);
}

// Two interaction rows in opposite directions plus three parallel rows from I1 to I2.
TEST_F(InteractionEngineTest, InteractionBeforeParallelOfTheSameLevel)
{
    drug(D1, I1);
    drug(D2, I2);
    interaction(I1, I2, "S", 6, 1, "100", "200");
    interaction(I2, I1, "S", 5, 2, "101", "201");
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(insertParallel(db, I1, I2, "+", "QT", "-", "X"));
    const InteractionCheck c = check({D1, D2});
    // D1->D2: level 6, parallel entries at 6-1, minimum lowered to 5;
    // D2->D1: level 5 does not lower it again.
    EXPECT_EQ(c.results, (QStringList{entry("005", K12, I2, I1, "101", "201", "2", "F"),
                                      "005_" + K12 + "=P\t+\tQT\t3", "005_" + K12 + "=P\t-\tX\t3",
                                      entry("006", K12, I1, I2, "100", "200", "1", "F")}));
    EXPECT_EQ(c.minLevel, 5);
    EXPECT_EQ(c.qmtId1, D1);
    EXPECT_EQ(c.qmtId2, D2);
    EXPECT_EQ(c.literature, "201=101+200=100+");
}

// A parallel entry takes one below the level found, but here it stays at 1, the level of the row
// itself.
TEST_F(InteractionEngineTest, ParallelAtLevelOneStaysOne)
{
    drug(D1, I1);
    drug(D2, I2);
    interaction(I1, I2, "S", 1);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(insertParallel(db, I1, I2, "+", "QT", "+", "QT"));
    const InteractionCheck c = check({D1, D2});
    // One parallel entry per side, both with the group size 4.
    EXPECT_EQ(c.results, (QStringList{entry("001", K12, I1, I2, "100", "200", "1", "F"),
                                      "001_" + K12 + "=P\t+\tQT\t4", "001_" + K12 + "=P\t+\tQT\t4"}));
    EXPECT_EQ(c.minLevel, 1);
}

TEST_F(InteractionEngineTest, FirstPairKeptOnEqualLevels)
{
    drug(D1, I1);
    drug(D2, I2);
    drug(D3, I3);
    // All three pairs reach level 4, and the pair met first, D1-D2, keeps the minimum.
    interaction(I1, I2, "S", 4, 1, "100", "200");
    interaction(I1, I3, "S", 4, 2, "101", "201");
    interaction(I3, I2, "S", 4, 3, "102", "202");
    const InteractionCheck c = check({D1, D2, D3});
    EXPECT_EQ(c.minLevel, 4);
    EXPECT_EQ(c.qmtId1, D1);
    EXPECT_EQ(c.qmtId2, D2);
    EXPECT_EQ(c.literature, "200=100+");
    EXPECT_EQ(c.results.size(), 3);

    // A later, lower level takes the pair over, in its own direction.
    interaction(I3, I2, "S", 2, 4, "103", "203");
    // Without clearing, the cached answer for D2-D3 would hide the new row, as
    // CachedAnswersFollowTheConnection shows.
    engine.clearCaches();
    const InteractionCheck d = check({D1, D2, D3});
    EXPECT_EQ(d.minLevel, 2);
    EXPECT_EQ(d.qmtId1, D3);
    EXPECT_EQ(d.qmtId2, D2);
    // Both entries of the pair D2-D3 are listed, 203=103 from level 2 before 202=102 from level 4.
    EXPECT_EQ(d.literature, "203=103+202=102+");
}

TEST_F(InteractionEngineTest, MinimumCarriesAcrossPairsForParallelEntries)
{
    // The parallel entry of the second pair takes the minimum the first pair left.
    drug(D1, I1);
    drug(D2, I2);
    drug(D3, I3);
    interaction(I1, I2, "S", 3);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(insertParallel(db, I1, I3, "-", "VÉRZÉS", "-", "VÉRZÉS"));
    // D1-D2 runs first and leaves minimum 3, so the parallel group of D1-D3 is placed at 3 - 1 =
    // 2.
    const InteractionCheck c = check({D1, D2, D3});
    // D1-D3 is checked after D1-D2 because of the order of the codes, yet its entries sort first
    // by level.
    const QString k13 = D1 + "-" + D3;
    EXPECT_EQ(c.results, (QStringList{"002_" + k13 + "=P\t-\tVÉRZÉS\t3", "002_" + k13 + "=P\t-\tVÉRZÉS\t3",
                                      entry("003", K12, I1, I2, "100", "200", "1", "F")}));
    EXPECT_EQ(c.minLevel, 2);
    EXPECT_EQ(c.qmtId1, D1);
    EXPECT_EQ(c.qmtId2, D2);
    // The same pairs in another order replay the cached answers against another minimum.
    const InteractionCheck d = check({D3, D1});
    // Without the earlier pair the same parallel group starts from 99 and lands at 98.
    EXPECT_EQ(d.results, (QStringList{"098_" + k13 + "=P\t-\tVÉRZÉS\t3", "098_" + k13 + "=P\t-\tVÉRZÉS\t3"}));
    EXPECT_EQ(d.minLevel, 98);
}

// --- literature strings --------------------------------------------------------------

TEST(InteractionLiterature, PerPair)
{
    // Entries are built by hand. literatureIds reads only the pair key and the text and literature
    // fields.
    const QString k = QStringLiteral("A-B");
    // Collected for A-B: the first 20=10, then 11000 with -1. The repeat, the entry with an empty
    // text id, the parallel entry and the A-C entry add nothing.
    const QStringList results{
        entry("003", k, "X", "Y", "10", "20", "1", "F"),
        entry("004", k, "X", "Y", "10", "20", "2", "F"),   // repeated reference
        entry("005", "A-C", "X", "Y", "11", "21", "3", "F"), // another pair
        entry("006", k, "X", "Y", "", "22", "4", "F"),     // no text id
        "007_A-B=P\t+\tQT\t3",                               // parallel
        entry("008", k, "X", "Y", "11000", "-1", "5", "F"),
    };
    EXPECT_EQ(InteractionEngine::literatureIds(results, "A", "B"), "20=10+-1=11000+");
    EXPECT_EQ(InteractionEngine::literatureIds(results, "B", "A"), "20=10+-1=11000+");
    EXPECT_EQ(InteractionEngine::literatureIds(results, "A", "C"), "21=11+");
    // An empty second code matches no pair.
    EXPECT_EQ(InteractionEngine::literatureIds(results, "A", ""), "");
    // codes holding "-" still find their own pair only
    EXPECT_EQ(InteractionEngine::literatureIds({entry("002", "A-B-C", "X", "Y", "1", "2", "3", "F")}, "A-B", "C"),
              "2=1+");
    // The key "A-B-C" matches the codes "A-B" and "C" but not "A" and "B".
    EXPECT_EQ(InteractionEngine::literatureIds({entry("002", "A-B-C", "X", "Y", "1", "2", "3", "F")}, "A", "B"), "");
}

TEST(InteractionLevels, Text)
{
    // Levels are zero-padded to three digits and wider values are kept whole.
    EXPECT_EQ(InteractionEngine::levelText(5), "005");
    EXPECT_EQ(InteractionEngine::levelText(98), "098");
    EXPECT_EQ(InteractionEngine::levelText(123), "123");
    // A negative level keeps its sign in front of the padded digits.
    EXPECT_EQ(InteractionEngine::levelText(-4), "-004");
    // The smaller code comes first in plain character order, so "B" sorts before "a".
    EXPECT_EQ(InteractionEngine::pairKey("B", "A"), "A-B");
    EXPECT_EQ(InteractionEngine::pairKey("a", "B"), "B-a");
}

// --- bad input -----------------------------------------------------------------------

TEST_F(InteractionEngineTest, BadCodesAreQuotedTracedAndDropped)
{
    // A code holding a quote must still resolve to its drug.
    const QString quoted = QStringLiteral("QUO'TEDRUG013");
    drug(D1, I1);
    drug(quoted, I2);
    drug(D3, I3, "O", "O", "G1", QString()); // TTT_OEP empty
    // D3's TTT_OEP becomes the empty string. The checks below expect the empty and blank input
    // codes to resolve to no drug.
    ASSERT_TRUE(db.executeNative("UPDATE GY_GYOGYSZER SET TTT_OEP = '' WHERE QMT_ID = 'CCCCCCCCCCCC3'"));
    interaction(I1, I2, "S", 4);
    const QStringList bad{"AB'C", "' OR '1'='1", "", "   ", "AAAAAAAAAAA'1", "x'); DROP TABLE INTERAKCIO; --",
                          "nincs ilyen", "123456789"};
    // Bad codes come before, between and after the valid ones, and D1 appears twice. Only D1 and
    // the quoted code resolve.
    const InteractionCheck c = check(QStringList{bad.mid(0, 4)} << D1 << bad.mid(4) << quoted << D1);
    ASSERT_EQ(c.drugs.size(), 2);
    EXPECT_EQ(c.drugs[1].code, quoted);
    const QString k = D1 + "-" + quoted;
    EXPECT_EQ(c.results, QStringList{entry("004", k, I1, I2, "100", "200", "1", "F")});
    for (const QString &b : bad)
        EXPECT_EQ(traceCount("----- !!!!! FIGYELEM !!!!! Nincs a gyógyszertörzsben: " + b), 1) << b.toStdString();
    // The code holding a DROP TABLE statement leaves INTERAKCIO and its one row in place.
    Query q(&db);
    ASSERT_TRUE(q.open("select count(*) as n from INTERAKCIO"));
    EXPECT_EQ(q.asInteger("n"), 1);

    // 200 codes: 60 drugs, the rest unknown or repeated.
    QStringList many;
    // Sixty drugs numbered with twelve digits. Even ones take I2 and odd ones I1.
    for (int i = 0; i < 60; ++i) {
        const QString code = QStringLiteral("M%1").arg(i, 12, 10, QLatin1Char('0'));
        drug(code, i % 2 ? I1 : I2);
        many << code;
    }
    // Positions not divisible by 3 get an unknown code with a quote; the others repeat one of the
    // sixty drugs.
    while (many.size() < 200)
        many << (many.size() % 3 ? QStringLiteral("?%1'").arg(many.size()) : many[many.size() % 60]);
    // Clearing keeps the warm answers of the first check out of this one.
    engine.clearCaches();
    const InteractionCheck m = check(many);
    EXPECT_EQ(m.drugs.size(), 60);
    // Rows go only from I1 to I2, so each of the 30 I1 drugs meets each of the 30 I2 drugs in one
    // direction only.
    EXPECT_EQ(m.results.size(), 30 * 30); // every I1 drug with every I2 drug, one direction each
    EXPECT_EQ(m.minLevel, 4);
    // 60 * 59 / 2 = 1770 unordered pairs, each with its own getInteraction block.
    EXPECT_EQ(traceCount("---------- getInteraction ----------"), 60 * 59 / 2);
}

TEST_F(InteractionEngineTest, NoDatabase)
{
    // A Database never opened. The engine traces the error and returns the empty result.
    Database closed;
    InteractionEngine e(&closed);
    const InteractionCheck c = e.getInteractions({D1, D2});
    EXPECT_TRUE(c.results.isEmpty());
    EXPECT_EQ(c.minLevel, 99);
    EXPECT_TRUE(e.trace().lines().contains("----- ERROR.getHatokodok > Database is not open"));
    // The single-drug query on a closed database reports the same status as an unknown drug.
    const DrugInteractions s = e.drugInteractions(D1);
    EXPECT_EQ(s.status, DrugInteractions::NotInDrugMaster);
}

TEST_F(InteractionEngineTest, DatabaseErrorsAreTracedAndTheCheckGoesOn)
{
    drug(D1, I1);
    drug(D2, I2);
    interaction(I1, I2, "S", 4);
    interaction(I2, I1, "S", 6, 2);
    const QString found = entry("004", K12, I1, I2, "100", "200", "1", "F");

    // Each direction finds one row and runs its OGYI query, which fails, so the error is traced
    // twice. The levels found stand.
    ASSERT_TRUE(db.executeNative("DROP TABLE INTER_OGYI"));
    InteractionCheck c = check({D1, D2});
    EXPECT_EQ(c.results.first(), found);
    EXPECT_EQ(traceCount("----- ERROR.ogyi korrekcio > no such table: INTER_OGYI"), 2);

    // Two parallel statements per direction, each failing, give four errors. The interaction
    // entries still come through.
    ASSERT_TRUE(db.executeNative("DROP TABLE INTER_PAR"));
    engine.clearCaches();
    c = check({D1, D2});
    EXPECT_EQ(c.results.size(), 2);
    EXPECT_EQ(c.minLevel, 4);
    EXPECT_EQ(traceCount("----- ERROR.paruzamos interakcio > no such table: INTER_PAR"), 4);

    // The interaction statement joins int_felsziv, so each direction's main query fails. That
    // gives no results and one error per direction.
    ASSERT_TRUE(db.executeNative("DROP TABLE INT_FELSZIV"));
    engine.clearCaches();
    c = check({D1, D2});
    EXPECT_TRUE(c.results.isEmpty());
    EXPECT_EQ(c.minLevel, 99);
    EXPECT_EQ(traceCount("----- ERROR > no such table: int_felsziv"), 2);
    EXPECT_EQ(engine.trace().items().last(),
              "----- INTERACTION RESULTS (minIntLevel = 99   qmtId1 =     qmtId2 = ) -----");
}

// --- caches --------------------------------------------------------------------------

TEST_F(InteractionEngineTest, CachedAnswersFollowTheConnection)
{
    // The engine queries without check(), so no cache-off reference runs beside it.
    drug(D1, I1);
    drug(D2, I2);
    interaction(I1, I2, "S", 4);
    // This first answer is kept in the engine's cache for the open connection.
    EXPECT_EQ(engine.getInteractions({D1, D2}).minLevel, 4);
    interaction(I2, I1, "S", 2, 2);
    // cached for the life of the connection
    EXPECT_EQ(engine.getInteractions({D1, D2}).minLevel, 4);
    // a new connection (or clearCaches) reads the database again
    const QString path = db.path();
    // Closing and reopening gives a new connection, so the engine drops what it cached.
    db.close();
    ASSERT_TRUE(db.open(path));
    EXPECT_EQ(engine.getInteractions({D1, D2}).minLevel, 2);
}

TEST_F(InteractionEngineTest, GeneratedDatabaseSameWithAndWithoutCaches)
{
    Generated g;
    // The seed fixes the generated content, so each run checks the same data.
    ASSERT_TRUE(generateDatabase(db, 120, 400, 4000, 20261214, &g)) << db.lastError().toStdString();
    // A fixed seed gives the same twelve code lists on every run.
    QRandomGenerator rng(7);
    int found = 0, parallel = 0, overridden = 0, absorbed = 0, noLevel = 0;
    QList<QStringList> lists;
    for (int n = 0; n < 12; ++n) {
        QStringList codes;
        const int size = 2 + int(rng.bounded(24));
        for (int i = 0; i < size; ++i) {
            // One draw in eight takes a TTT code and one an unknown code. One repeats the first
            // code in lower case, or gives a quoted code when the list is still empty. The rest
            // take a QMT id.
            switch (rng.bounded(8)) {
            case 0: codes << g.ttts[int(rng.bounded(quint32(g.ttts.size())))]; break;
            case 1: codes << QStringLiteral("UNKNOWN%1").arg(i); break;
            case 2: codes << (codes.isEmpty() ? QStringLiteral("X'") : codes.first().toLower()); break;
            default: codes << g.qmtIds[int(rng.bounded(quint32(g.qmtIds.size())))];
            }
        }
        lists << codes;
    }
    QList<InteractionCheck> first;
    for (const QStringList &codes : lists) {
        const InteractionCheck c = check(codes);
        first << c;
        found += int(c.results.size());
        // Classifies each entry: parallel ("=P"), OGYI override (mark "T"), the absorption text
        // and literature seen in LevelOfOneRow, and the non-numeric levels 099 and 007.
        for (const QString &r : c.results) {
            parallel += r.contains("=P\t");
            overridden += r.endsWith("\tT");
            absorbed += r.contains("\t11000\t-1\t");
            noLevel += r.startsWith("099_") || r.startsWith("007_");
        }
    }
    // the generated data reach every branch
    EXPECT_GT(found, 50);
    EXPECT_GT(parallel, 0);
    EXPECT_GT(overridden, 0);
    EXPECT_GT(absorbed, 0);
    EXPECT_GT(noLevel, 0);
    // warm: every pair answered from the cache, same results and trace
    for (int i = 0; i < lists.size(); ++i) {
        // The engine is warm now, and check() again compares it with a cold reference.
        const InteractionCheck c = check(lists[i]);
        EXPECT_EQ(c.results, first[i].results);
        EXPECT_EQ(c.minLevel, first[i].minLevel);
    }
}

// The pair fast path over the pairs of a generated database, where every
// branch of the pair check occurs.
TEST_F(InteractionEngineTest, PairFastPathSameAsThePairCheck)
{
    Generated g;
    ASSERT_TRUE(generateDatabase(db, 60, 300, 3000, 20261215, &g)) << db.lastError().toStdString();
    QList<DrugRecord> drugs;
    // Steps of 7 alternate between odd and even i. Odd steps use a TTT code while one exists;
    // codes that fail to resolve are skipped until 40 drugs are found.
    for (int i = 0; drugs.size() < 40; i += 7) {
        DrugRecord r;
        // i % g.qmtIds.size() keeps the index inside the QMT id list.
        const QString code = i % 2 && i / 2 < g.ttts.size() ? g.ttts[i / 2] : g.qmtIds[i % g.qmtIds.size()];
        if (engine.getHatokodok(code, &r))
            drugs << r;
    }
    // Each drug's rows read on their own, and taken from the whole tables.
    for (const bool wholeTables : {false, true}) {
        // Both ways of reading the tables must give the same answers as the pair check.
        SCOPED_TRACE(wholeTables ? "whole tables" : "rows per drug");
        FastPathTally t;
        expectFastPathAgrees(db, drugs, &t, wholeTables);
        // More than nine in ten ordered pairs must be answered by the fast path itself.
        EXPECT_GT(t.answered, t.pairs * 9 / 10);
        EXPECT_GT(t.setFirst, 10);
        EXPECT_GT(t.setSecond, 10);
        EXPECT_GT(t.contraindicated, 10);
        EXPECT_GT(t.other, 10);
        EXPECT_GT(t.parallel, 0);
        EXPECT_GT(t.literature, 10);
    }
}

// The sample reference database beside the program (built with the program).
TEST(InteractionSampleDatabase, SameWithAndWithoutCaches)
{
    // TAVREX_BIN_DIR is a literal, so the data path is joined at compile time.
    const QDir data(QStringLiteral(TAVREX_BIN_DIR "/data"));
    // Names of a fixed width sort by name, so the last in the list is the greatest name.
    const QStringList files = data.entryList({QStringLiteral("qmt????????.mdb")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << "no sample database in bin/data (target tavrex_sampledb)";
    Database db;
    QString error;
    // The database is opened read-only; the test only reads it.
    ASSERT_TRUE(openDatabaseFile(db, data.filePath(files.last()), Database::ReadOnly, &error)) << error.toStdString();
    // Every pack whose ingredient (or combination) takes part in an interaction,
    // half of them named by their TTT code.
    Query q(&db);
    // Packs whose ingredient appears on either side of an interaction row, plus every combination
    // pack (ingredient code starting with "Y").
    ASSERT_TRUE(q.open("select g.QMT_ID, g.TTT_OEP from GY_GYOGYSZER g where g.QMTHATKOD in (select qmthat_fi from "
                       "INTERAKCIO) or g.QMTHATKOD in (select qmthatuj from INTERAKCIO) or g.QMTHATKOD like 'Y%' "
                       "order by g.QMT_ID"));
    QStringList all;
    // Odd rows use the TTT code when the pack has one, and the QMT id otherwise.
    for (int i = 0; !q.eof(); q.next(), ++i)
        all << (i % 2 && !q.asString("TTT_OEP").isEmpty() ? q.asString("TTT_OEP") : q.asString("QMT_ID"));
    ASSERT_GT(all.size(), 40);
    QList<QStringList> lists;
    // Lists of up to 24 codes start every 12, so each pack appears in two neighbouring lists.
    for (int start = 0; start < all.size(); start += 12)
        lists << all.mid(start, 24);
    lists << all; // one check of every such pack
    // The reference engine runs with caches off. Its results and traces are recorded once, list by
    // list.
    InteractionEngine reference(&db);
    reference.setCachesEnabled(false);
    QList<InteractionCheck> expected;
    QList<QStringList> traces;
    for (const QStringList &codes : lists) {
        expected << reference.getInteractions(codes);
        traces << reference.trace().items();
    }
    InteractionEngine cached(&db);
    int found = 0;
    // The first round fills the cache and the second answers from it. Both must match the
    // reference exactly, trace included.
    for (int round = 0; round < 2; ++round) { // cold, then warm
        for (int i = 0; i < lists.size(); ++i) {
            const InteractionCheck a = cached.getInteractions(lists[i]);
            const InteractionCheck &b = expected[i];
            ASSERT_EQ(a.results, b.results);
            ASSERT_EQ(a.minLevel, b.minLevel);
            ASSERT_EQ(a.qmtId1, b.qmtId1);
            ASSERT_EQ(a.qmtId2, b.qmtId2);
            ASSERT_EQ(a.literature, b.literature);
            ASSERT_EQ(cached.trace().items(), traces[i]);
            found += int(a.results.size());
        }
    }
    EXPECT_GT(found, 100);
}

// --- the single-drug query -----------------------------------------------------------

TEST_F(InteractionEngineTest, SingleDrugQuery)
{
    // Only D1 is a drug here. The other ingredients exist only as names, so the query reads rows
    // from D1's ingredient side.
    drug(D1, I1);
    ASSERT_TRUE(insertIngredientName(db, I2, "Második"));
    ASSERT_TRUE(insertIngredientName(db, "KLMN", "Csoport KLMN"));
    ASSERT_TRUE(insertIngredientName(db, "KLM", "Csoport KLM"));
    ASSERT_TRUE(insertIngredientName(db, I3, "Harmadik"));
    // The rows of levels 4 and 3 both reach KLMNOPQR, and the expected list shows it once, with
    // level 3.
    interaction("ABCDE", I2, "S", 4, 1);
    interaction(I1, I2, "L", 3, 2);
    interaction(I1, "KLMN", "S", 6, 3);
    // This mode-M row appears among the expected rows although D1 has administration O.
    interaction("ABC", "KLM", "M", 6, 4);
    interaction(I1, I3, "S", 5, 5);
    ASSERT_TRUE(insertFelsziv(db, I1, "S", -3));
    ASSERT_TRUE(insertFelsziv(db, I3, "S", -1));
    interaction(I3, I1, "S", 1, 6); // the other direction does not count

    // "Egy" is passed as the display name and comes back unchanged.
    const DrugInteractions r = engine.drugInteractions(D1, "Egy");
    ASSERT_EQ(r.status, DrugInteractions::Found) << r.error.toStdString();
    EXPECT_EQ(r.displayName, "Egy");
    QStringList rows;
    // A copy of the result's query, walked from its first row.
    Query q = r.rows;
    for (q.first(); !q.eof(); q.next())
        rows << q.asString("INT_SZINT") + "|" + q.asString("qmthatuj") + "|" + q.asString("QMTHATNEV");
    // I1 -> I3: both routes "S", equal: level + the first correction (5 - 3)
    EXPECT_EQ(rows, (QStringList{"2|STUVWXYZ|Harmadik", "3|KLMNOPQR|Második", "6|KLM|Csoport KLM",
                                 "6|KLMN|Csoport KLMN"}));
    // The statement the query ran is also written to the engine's trace.
    EXPECT_TRUE(engine.trace().items().contains(r.sql));

    // An unknown code gives the status NotInDrugMaster together with the message text.
    const DrugInteractions missing = engine.drugInteractions("NINCSILYEN123");
    EXPECT_EQ(missing.status, DrugInteractions::NotInDrugMaster);
    EXPECT_EQ(missing.message, "A kiválasztott terméknek nincsenek kölcsönhatásai az adatbázisban. Kérjük tekintse "
                               "meg az alkalmazási előíratot.");
}

} // namespace

// --- the command-line check ----------------------------------------------------------

struct CliRun {
    // Stays -1 when the program does not finish within the wait, and the lines stay empty.
    int code = -1;
    QStringList lines;
};

// Runs the command-line program with the given arguments and keeps its exit code and standard
// output split into lines.
CliRun runCli(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(TAVREX_BIN_DIR "/tavrex-cli"), args);
    CliRun r;
    if (!p.waitForFinished(60000))
        return r;
    r.code = p.exitCode();
    // The output ends with a newline, so splitting leaves one empty last item, which is removed.
    r.lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
    if (!r.lines.isEmpty() && r.lines.last().isEmpty())
        r.lines.removeLast();
    return r;
}

TEST_F(InteractionEngineTest, CommandLine)
{
    // Skips the test when the command-line program was not built.
    if (!QFileInfo::exists(QStringLiteral(TAVREX_BIN_DIR "/tavrex-cli")))
        GTEST_SKIP() << "tavrex-cli is not built";
    drug(D1, I1);
    drug(D2, I2);
    ASSERT_TRUE(insertIngredientName(db, I2, "Második"));
    interaction(I1, I2, "S", 4, 1, "100", "200");
    interaction(I2, I1, "s", QVariant(), 2, "101", "201");
    const QString path = db.path();
    // A quoted code, an empty code and a lower-case repeat of D1 go beside the two drugs.
    const QStringList codes{D2, "it's", "", D1, D1.toLower()};
    const InteractionCheck c = engine.getInteractions(codes);
    // The in-process check with its trace gives the lines the program must print with --trace.
    const QStringList expected = interactionCheckLines(c, &engine.trace());

    CliRun r = runCli(QStringList{"interactions", "--db", path, "--trace"} << codes);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.lines, expected);
    // The reverse row has no level in mode S, so absorption gives 7. Both entries belong to the
    // pair that set minimum 4, and that pair's literature lists both.
    EXPECT_EQ(r.lines.mid(0, 6),
              (QStringList{entry("004", K12, I1, I2, "100", "200", "1", "F"),
                           entry("007", K12, I2, I1, "101", "201", "2", "F"), "min=4", "qmtId1=" + D1,
                           "qmtId2=" + D2, "literature=200=100+201=101+"}));
    // An unknown code gives no entries, only the four summary lines with their empty values.
    r = runCli({"interactions", "--db", path, "nincs"});
    EXPECT_EQ(r.lines, (QStringList{"min=99", "qmtId1=", "qmtId2=", "literature="}));

    // The single-drug query prints level, partner ingredient code and name, separated by tabs.
    r = runCli({"drug-interactions", "--db", path, D1});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.lines, QStringList{"4\tKLMNOPQR\tMásodik"});
    // A code that resolves to no drug ends with exit code 1 and the engine's no-interactions
    // message.
    r = runCli({"drug-interactions", "--db", path, "x' OR '1'='1"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.lines, QStringList{InteractionEngine::noInteractionsMessage()});
}
