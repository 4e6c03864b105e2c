/*
 * Tests PatientLogAnalysis on patient logs in CP1250. run groups prescriptions by patient and
 * checks each patient's products for interactions in the database. It returns findings of the form
 * "level=identifier", TAB, sentence, TAB, literature, together with counts, reports progress per
 * patient, and stops when the cancel callback answers true. SmallDb builds a five-product database
 * for exact findings, escaping and cancelling. The PairAnswers test compares the cached pair
 * answers, the engine without caches and a two-thread run on a generated database.
 */
#include "patientlog/pairanswers.h"
#include "patientlog/patientloganalysis.h"

#include "core/database.h"
#include "patientlog/patientlogreport.h"
#include "logfiles.h"
#include "support/fixturedb.h"
#include "support/interactionfixture.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tavrex;
using namespace tavrex::logfiles;

namespace {

// Five products; A-B level 3, A-C level 4, A-D level 6, A-E level 2, and
// D-E only a parallel effect.
struct SmallDb : ::testing::Test {
    FixtureDb fixture;
    Database db;
    QTemporaryDir dir;

    void SetUp() override
    {
        ASSERT_TRUE(fixture.isValid()) << fixture.error().toStdString();
        // A product is found by its TTT_OEP code; QMTHATKOD links it to the interaction rows, and
        // ALK_ID is the id in the showspc links.
        ASSERT_TRUE(fixture.insertRows(
            "GY_GYOGYSZER", {"QMT_ID", "TTT_OEP", "QMTHATKOD", "ADM_FI", "ADM_INT", "GY_NEV", "GY_KISZ", "ALK_ID"},
            {{"5000000000001", "100000011", "A0000001", "O", "O", "Alfa 10 mg", "30x", "11"},
             {"5000000000002", "100000022", "B0000002", "O", "O", "Béta & <Co>", "30x", "22"},
             {"5000000000003", "100000033", "C0000003", "O", "O", "Gamma", "30x", "33"},
             {"5000000000004", "100000044", "D0000004", "O", "O", "Delta", "30x", "44"},
             {"5000000000005", "100000055", "E0000005", "O", "O", "Epszilon", "30x", "55"}}));
        // INTTXT_FI and INTIROD_FI give the literature field: for A-B, 5 and 7 become "7=5+".
        ASSERT_TRUE(fixture.insertRows(
            "INTERAKCIO", {"QMTHAT_FI", "QMTHATUJ", "INT_HATAS", "INT_SZINT", "INTTXT_FI", "INTIROD_FI", "INTER_ID"},
            {{"A0000001", "B0000002", "S", 3, "5", "7", 1},
             {"A0000001", "C0000003", "S", 4, "6", "8", 2},
             {"A0000001", "D0000004", "S", 6, "9", "9", 3},
             {"A0000001", "E0000005", "S", 2, "10", "12", 4}}));
        ASSERT_TRUE(fixture.insertRows("INTER_PAR",
                                       {"QMTHATKOD1", "QMTHATKOD2", "HATIRANY1", "HATAS1", "HATIRANY2", "HATAS2"},
                                       {{"D0000004", "E0000005", "+", "szedatív", "+", "szedatív"},
                                        {"D0000", "E0000005", "+", "szedatív", "+", "szedatív"},
                                        {"D000", "E0000005", "+", "szedatív", "+", "szedatív"}}));
        // The fixture is closed before the same file is opened read-only.
        fixture.close();
        ASSERT_TRUE(db.open(fixture.path(), Database::ReadOnly)) << db.lastError().toStdString();
    }

    QString log() const { return dir.filePath(QStringLiteral("naplo.txt")); }
};

TEST_F(SmallDb, FindingsLevelsCountsAndOrder)
{
    ASSERT_TRUE(writeCp1250(log(), {
        patient("P1", "1123456788"), prescription("P1", "100000011"), prescription("P1", "100000022"),
        patient("P2", "1200000006"), prescription("P2", "100000011"), prescription("P2", "100000033"),
        patient("P3", "1300000004"), prescription("P3", "100000011"), prescription("P3", "100000044"), // level 6
        patient("P4", "1400000002"), prescription("P4", "100000044"), prescription("P4", "100000055"), // 98
        patient("P5", "3 AB123"), prescription("P5", "100000022"), prescription("P5", "100000011"),
        prescription("P5", "100000033"),
        patient("P6", "1500000000"), prescription("P6", "100000011"), prescription("P6", "100000011"),
        patient("P7", "1111111110"), prescription("P7", "100000011"), prescription("P7", "100000022"),
        patient("P9", "1999999999"), prescription("P9", "999999999"), prescription("P9", "100000011"),
    }));
    PatientLogAnalysis analysis(&db);
    QList<AnalysisProgress> seen;
    const AnalysisResult r = analysis.run(log(), [&](const AnalysisProgress &p) { seen << p; });
    ASSERT_FALSE(r.noData);
    const QString ab = QStringLiteral("A(z) <b><a href=localLink/showspc/id=11>Alfa 10 mg</a></b> készítmény "
                                      "kölcsönhatást vált ki A(z) <b><a href=localLink/showspc/id=22>Béta &amp; "
                                      "&lt;Co&gt;</a></b> készítménnyel együtt alkalmazva.");
    const QString ac = QStringLiteral("A(z) <b><a href=localLink/showspc/id=11>Alfa 10 mg</a></b> készítmény "
                                      "kölcsönhatást vált ki A(z) <b><a href=localLink/showspc/id=33>Gamma</a></b> "
                                      "készítménnyel együtt alkalmazva.");
    // Only one finding is kept per patient: P5 has both A-B (level 3) and A-C (level 4) and gets
    // only the level 3 one. P6 (A twice) and P9 (an unknown code) give none, and neither do P3's
    // level 6 pair or P4's parallel effect. Findings are sorted by level and then by identifier,
    // blanks are dropped from identifiers ("3 AB123" becomes 3AB123), and '&' and '<' in product
    // names are escaped.
    EXPECT_EQ(r.findings, (QStringList{
                              "003=1111111110\t" + ab + "\t7=5+",
                              "003=1123456788\t" + ab + "\t7=5+",
                              "003=3AB123\t" + ab + "\t7=5+",
                              "004=1200000006\t" + ac + "\t8=6+",
                          }));
    // Eight patients: P1 to P7 and P9. Progress is reported once for each of them.
    EXPECT_EQ(r.patients, 8);
    EXPECT_EQ(r.contraindicated, 3);
    EXPECT_EQ(r.other, 1);
    EXPECT_EQ(analysisSummaryLine(r), QStringLiteral("patients=8 findings=4 contraindicated=3 other=1"));
    ASSERT_EQ(seen.size(), 8);
    EXPECT_EQ(seen.last().done, 8);
    EXPECT_EQ(seen.last().total, 8);
    // A code the drug master does not know by its TTT code is named by the code.
    EXPECT_EQ(analysis.productText(QStringLiteral(" 5000000000005 ")),
              QStringLiteral("A <b>5000000000005</b> TTT kóddal rendelkező"));
}

// Text of the log stays in its field (a TAB in the identifier moves nothing)
// and reaches the report page escaped.
TEST_F(SmallDb, OutsideTextOfTheLogStaysInItsFieldAndIsEscaped)
{
    const QStringList identifiers{"1234\t<script>a()</script>", "1234\t<base href=localLink/>",
                                  "71\t<iframe src=LAW/x>"};
    QStringList lines;
    for (int i = 0; i < identifiers.size(); ++i) {
        const QString key = QStringLiteral("P%1").arg(i);
        lines << patient(key, identifiers[i]) << prescription(key, "100000011") << prescription(key, "100000022");
    }
    ASSERT_TRUE(writeCp1250(log(), lines));
    PatientLogAnalysis analysis(&db);
    const AnalysisResult r = analysis.run(log());
    ASSERT_EQ(r.findings.size(), 3);
    for (const QString &finding : r.findings) {
        SCOPED_TRACE(finding.toStdString());
        const FindingParts f = splitFinding(finding);
        EXPECT_EQ(f.levelText, "003");
        EXPECT_TRUE(f.sentence.startsWith("A(z) <b><a href=localLink/showspc/id=11>"));
        EXPECT_EQ(f.literature, "7=5+");
        // Two TABs per finding show that the TAB inside the identifier has not made an extra
        // field.
        EXPECT_EQ(finding.count(QLatin1Char('\t')), 2);
    }
    const QString html = patientLogReportHtml(r.findings, &db);
    for (const char *tag : {"<script", "<base", "<iframe"})
        EXPECT_FALSE(html.contains(QLatin1String(tag), Qt::CaseInsensitive)) << tag;
    // The report escapes the identifiers' markup, so none of the tags survives as a tag.
    EXPECT_TRUE(html.contains("&lt;script&gt;a()&lt;/script&gt;"));
}

TEST_F(SmallDb, ALogWithoutPrescriptionsHasNoDataAndCancellingStops)
{
    ASSERT_TRUE(writeCp1250(log(), {QStringLiteral("Ez nem egy napló"), patient("P1", "1123456788"),
                                    prescription("P1", "100000011")}));
    PatientLogAnalysis analysis(&db);
    // Besides a line that is not a log line, this log has only one patient with a single
    // prescription, and run reports noData.
    EXPECT_TRUE(analysis.run(log()).noData);

    ASSERT_TRUE(writeCp1250(log(), {patient("P1", "1123456788"), prescription("P1", "100000011"),
                                    prescription("P1", "100000022"), patient("P2", "1200000006"),
                                    prescription("P2", "100000011"), prescription("P2", "100000033")}));
    int calls = 0;
    const AnalysisResult r = analysis.run(log(), [&](const AnalysisProgress &) { ++calls; },
                                          [&] { return calls >= 1; });
    EXPECT_TRUE(r.cancelled);
    EXPECT_TRUE(r.findings.isEmpty());
}

TEST(ProgressTexts, CountAndRemainingTime)
{
    EXPECT_EQ(progressCountText(12, 50000), QStringLiteral("12 / 50000"));
    AnalysisProgress p;
    p.done = 10;
    p.total = 50000;
    p.elapsedMs = 1000; // 0.1 s a patient: 49990 more take 4999 s
    // 1000 ms / 10 patients = 100 ms a patient; 49990 remaining patients take 4999 s, which is
    // shown as 1:23:19.
    EXPECT_EQ(remainingTimeText(p), QStringLiteral("1:23:19"));
    p.done = p.total;
    EXPECT_EQ(remainingTimeText(p), QStringLiteral("0:00:00"));
}

// The per-pair answers give what the engine without caches gives, patient
// by patient, on a database where every branch of the engine occurs.
TEST(PairAnswers, SameFindingsAsTheEngineWithoutCaches)
{
    QTemporaryDir dir;
    Database db;
    QString error;
    testfixture::Generated g;
    ASSERT_TRUE(testfixture::createSchemaDatabase(db, dir.filePath(QStringLiteral("g.sqlite")), &error))
        << error.toStdString();
    ASSERT_TRUE(testfixture::generateDatabase(db, 40, 260, 900, 4242, &g)) << db.lastError().toStdString();
    ASSERT_GT(g.ttts.size(), 20);

    // The fixed seed makes the generated log the same on every run.
    QRandomGenerator rng(99);
    QStringList lines;
    PatientLogData log;
    for (int p = 0; p < 160; ++p) {
        LogPatient patient;
        patient.key = QString::number(p);
        patient.identifier = QStringLiteral("1%1").arg(p, 9, 10, QLatin1Char('0'));
        const int n = 2 + int(rng.bounded(6));
        for (int i = 0; i < n; ++i) {
            // Mostly TTT codes, now and then a QMT id, a code twice or one unknown.
            const quint32 kind = rng.bounded(20);
            // Of the 20 draws, 0 picks a QMT id, 1 an unknown code and the other 18 a TTT code.
            // Codes a patient already has are skipped.
            QString code = kind == 0   ? g.qmtIds[int(rng.bounded(quint32(g.qmtIds.size())))]
                           : kind == 1 ? QStringLiteral("999999999")
                                       : g.ttts[int(rng.bounded(quint32(g.ttts.size())))];
            if (!patient.codes.contains(code))
                patient.codes << code;
        }
        log.patients << patient;
    }
    PatientLogAnalysis withAnswers(&db);
    const AnalysisResult fast = withAnswers.run(log);
    PatientLogAnalysis reference(&db);
    // The reference turns off both the pair answers and the engine caches, so it checks every
    // patient the uncached way.
    reference.setPairAnswers(false);
    reference.engine().setCachesEnabled(false);
    const AnalysisResult slow = reference.run(log);
    EXPECT_GT(slow.findings.size(), 10);
    EXPECT_EQ(fast.findings, slow.findings);
    EXPECT_EQ(fast.contraindicated, slow.contraindicated);
    EXPECT_EQ(fast.other, slow.other);

    // Two threads on the drugs prepared once on one engine: the same.
    PatientLogAnalysis twoThreads(&db);
    // A minimum of 1 makes run take its parallel path even for this small log.
    twoThreads.setParallelMinimum(1);
    int lastDone = 0;
    const AnalysisResult parallel = twoThreads.run(log, [&lastDone](const AnalysisProgress &p) { lastDone = p.done; });
    EXPECT_EQ(parallel.findings, slow.findings);
    EXPECT_EQ(parallel.contraindicated, slow.contraindicated);
    EXPECT_EQ(parallel.other, slow.other);
    // The last progress report counts every patient, so no patient is lost between the threads.
    EXPECT_EQ(lastDone, log.patients.size());

    // Per patient, with every level (not only 1 to 5) and the pair.
    InteractionEngine engine(&db);
    engine.setCachesEnabled(false);
    InteractionEngine cached(&db);
    // PairAnswers uses its own caching engine, kept apart from the uncached engine it is compared
    // against.
    PairAnswers answers(cached);
    for (const LogPatient &p : std::as_const(log.patients)) {
        const PatientCheck a = answers.check(p.codes);
        const PatientCheck b = PairAnswers::engineCheck(engine, p.codes);
        ASSERT_EQ(a.minLevel, b.minLevel) << p.codes.join(' ').toStdString();
        ASSERT_EQ(a.qmtId1, b.qmtId1) << p.codes.join(' ').toStdString();
        ASSERT_EQ(a.qmtId2, b.qmtId2);
        ASSERT_EQ(a.literature, b.literature);
    }
    // Fewer than 10 engine calls per patient on average, and more fast answers than engine calls,
    // show that most pairs were answered without the engine.
    EXPECT_LT(answers.engineCalls(), 160 * 10);
    EXPECT_GT(answers.fastAnswers(), answers.engineCalls());
}

} // namespace
