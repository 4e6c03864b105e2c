/*
 * Exercises the usage statistics: search terms are cleaned before they are kept, feature uses are
 * counted by name, and the drug, SPC and diagnosis terms are gathered into semicolon lists. The
 * active-time test gives the object a function returning a captured QDateTime, so the test moves
 * time forward by hand between the activation and deactivation calls.
 */
#include "core/usagestats.h"

#include <gtest/gtest.h>

using namespace tavrex;

TEST(UsageStatistics, TermCleaning)
{
    // Each row gives a raw term and the text cleanStatTerm keeps. In the 49 % signs plus bcd row,
    // the first 50 characters end at b, so only b is left after the signs are dropped.
    const struct {
        QString term;
        QString cleaned;
    } cases[] = {
        // Accented capitals and "é" go; the spaces and the word stay.
        {QStringLiteral("Á alma é"), QStringLiteral(" alma ")},
        {QStringLiteral("ÉÓ árvíztűrő"), QStringLiteral(" árvíztűrő")},
        {QStringLiteral("ALGOFLEX 400mg"), QStringLiteral("ALGOFLEX 400mg")},
        {QStringLiteral("a%b'c\"d;e<f>"), QStringLiteral("abcdef")},
        {QStringLiteral("1,5 mg/ml_x.y-z\\*"), QStringLiteral("1,5 mg/ml_x.y-z\\*")},
        // Thirty characters stay as they are; more are cut and marked.
        {QString(30, QLatin1Char('a')), QString(30, QLatin1Char('a'))},
        {QString(31, QLatin1Char('a')), QString(30, QLatin1Char('a')) + QStringLiteral("...")},
        // Only the first 50 characters are looked at.
        {QString(49, QLatin1Char('%')) + QStringLiteral("bcd"), QStringLiteral("b")},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cleanStatTerm(c.term), c.cleaned) << c.term.toStdString();
}

TEST(UsageStatistics, CountersAndTermLists)
{
    UsageStatistics s;
    EXPECT_EQ(s.featureCounterText(), QString());
    EXPECT_EQ(s.drugTerms(), QString());
    // Counts are kept per exact name, in the order each name is first seen, so inter and
    // doInteraction_2 are not merged into interaction.
    s.countFeatureUse(QStringLiteral("interaction"));
    s.countFeatureUse(QStringLiteral("doInteraction_2"));
    s.countFeatureUse(QStringLiteral("interaction"));
    s.countFeatureUse(QStringLiteral("inter"));
    s.countFeatureUse(QStringLiteral("interaction"));
    EXPECT_EQ(s.featureCounters(), (QStringList{"interaction=3", "doInteraction_2=1", "inter=1"}));
    EXPECT_EQ(s.featureCounterText(), QStringLiteral("interaction=3;doInteraction_2=1;inter=1;"));

    // Each term is appended with a semicolon after it, after a leading one, and an empty search
    // still adds an empty entry: al, alg and an empty search give ;al;alg;;.
    s.recordDrugSearch(QStringLiteral("al"));
    EXPECT_EQ(s.drugTerms(), QStringLiteral(";al;"));
    s.recordDrugSearch(QStringLiteral("alg"));
    s.recordDrugSearch(QString());
    EXPECT_EQ(s.drugTerms(), QStringLiteral(";al;alg;;"));
    s.recordSpcView(QStringLiteral("111111111"));
    // The diagnosis term goes through the same cleaning, so the accented capital Ó goes and the
    // space before it stays.
    s.recordBnoSearch(QStringLiteral("I10 Ó"));
    EXPECT_EQ(s.spcTerms(), QStringLiteral(";111111111;"));
    EXPECT_EQ(s.bnoTerms(), QStringLiteral(";I10 ;"));

    s.reset();
    EXPECT_TRUE(s.featureCounters().isEmpty());
    EXPECT_EQ(s.spcTerms() + s.bnoTerms() + s.drugTerms(), QString());
}

TEST(UsageStatistics, ActiveTimeCountsOnlyActivePeriods)
{
    QDateTime clock(QDate(2026, 7, 1), QTime(8, 0));
    // Capturing clock by reference lets the test advance the time the statistics read; the object
    // counts as active from construction.
    UsageStatistics s([&clock] { return clock; });
    clock = clock.addSecs(10);
    EXPECT_EQ(s.activeSeconds(), 10);
    s.applicationDeactivated();
    clock = clock.addSecs(100);
    // Inactive time is not counted, and a second deactivation adds nothing.
    s.applicationDeactivated();
    EXPECT_EQ(s.activeSeconds(), 10);
    s.applicationActivated();
    // 5.9 more seconds give 15.9 in all, reported as 15.
    clock = clock.addMSecs(5900);
    // Whole seconds only.
    EXPECT_EQ(s.activeSeconds(), 15);
    s.applicationDeactivated();
    // The hour after the last deactivation is not counted.
    clock = clock.addSecs(3600);
    EXPECT_EQ(s.activeSeconds(), 15);
}
