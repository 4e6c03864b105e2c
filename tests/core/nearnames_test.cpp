// Names within a few edits of a typed text or of its start: the index walk
// against the plain distance, the ranking and the limits.
#include "core/nearnames.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

using namespace tavrex;

namespace {

std::u16string u(const char *s)
{
    return NearNameIndex::fold(QString::fromUtf8(s));
}

NearNameIndex indexOf(const QStringList &names, bool wordStarts = false)
{
    NearNameIndex index;
    for (int i = 0; i < names.size(); ++i)
        index.add(names[i], i, wordStarts);
    EXPECT_TRUE(index.build());
    return index;
}

QStringList namesOf(const QVector<NearNameIndex::Match> &found, const QStringList &names)
{
    QStringList out;
    for (const auto &m : found)
        out << names[m.id] + QLatin1Char('/') + QString::number(m.edits);
    return out;
}

} // namespace

TEST(NearNames, DistanceCountsEachKindOfEditOnce)
{
    struct Case {
        const char *a, *b;
        int distance;
    } cases[] = {
        {"amlodipin", "amlodipin", 0},  {"amlodipn", "amlodipin", 1},   // a letter left out
        {"amlodippin", "amlodipin", 1}, // a letter doubled
        {"amlodepin", "amlodipin", 1},  // a letter replaced
        {"amlodpiin", "amlodipin", 1},  // neighbours swapped
        {"ca", "abc", 3},               // optimal string alignment: no edit of a swapped pair
        {"lozartna", "lozartan", 1},    {"Ámlodipín", "amlodipin", 0}, // case and accents are folded away
        {"amldpn", "amlodipin", 3},     {"", "abc", 3},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(NearNameIndex::distance(u(c.a), u(c.b)), c.distance) << c.a << " " << c.b;
        EXPECT_EQ(NearNameIndex::distance(u(c.b), u(c.a)), c.distance) << c.b << " " << c.a;
    }
    // Against the start of a name: the closest prefix counts.
    EXPECT_EQ(NearNameIndex::prefixDistance(u("amlodipn"), u("AMLODIPIN-TEVA 5 mg tabletta")), 1);
    EXPECT_EQ(NearNameIndex::prefixDistance(u("metformni"), u("metformin 500")), 1);
    EXPECT_EQ(NearNameIndex::prefixDistance(u("asztam"), u("asztma")), 1);
    EXPECT_EQ(NearNameIndex::prefixDistance(u("xyzzy"), u("amlodipin")), 5);
}

TEST(NearNames, EditsForgivenGrowWithTheText)
{
    EXPECT_EQ(NearNameIndex::editsAllowed(2), 0);
    EXPECT_EQ(NearNameIndex::editsAllowed(3), 1);
    EXPECT_EQ(NearNameIndex::editsAllowed(4), 1);
    EXPECT_EQ(NearNameIndex::editsAllowed(5), 2);
    EXPECT_EQ(NearNameIndex::editsAllowed(40), 2);

    const QStringList names = {QStringLiteral("Amlodipin"), QStringLiteral("Ramipril"), QStringLiteral("Urea")};
    const NearNameIndex index = indexOf(names);
    // Two letters find nothing, though each is within two edits of a start.
    EXPECT_TRUE(index.find(QStringLiteral("am"), 8).isEmpty());
    // Four letters: one edit, never two.
    EXPECT_EQ(namesOf(index.find(QStringLiteral("urae"), 8), names), QStringList{QStringLiteral("Urea/1")});
    EXPECT_TRUE(index.find(QStringLiteral("ruae"), 8).isEmpty());
    // Three edits away from every name: nothing.
    EXPECT_TRUE(index.find(QStringLiteral("amldpn"), 8).isEmpty());
    EXPECT_TRUE(index.find(QStringLiteral("rxmxpxil"), 8).isEmpty());
    EXPECT_EQ(namesOf(index.find(QStringLiteral("rxmipxil"), 8), names), QStringList{QStringLiteral("Ramipril/2")});
}

TEST(NearNames, FewerEditsThenTheSameStartThenShorterNames)
{
    const QStringList names = {
        QStringLiteral("AMLODIPIN-TEVA 10 mg tabletta"), // 0
        QStringLiteral("Amlodipin"),                     // 1
        QStringLiteral("AMLODIPIN SANDOZ 5 mg"),         // 2
        QStringLiteral("Amilodipin forte"),              // 3: one more letter early on
        QStringLiteral("Bmlodipin"),                     // 4: another first letter
        QStringLiteral("Amlodipin"),                     // 5: the same name again, under its own id
    };
    const NearNameIndex index = indexOf(names);
    const auto found = index.find(QStringLiteral("amlodipn"), 8);
    EXPECT_EQ(namesOf(found, names),
              (QStringList{QStringLiteral("Amlodipin/1"), QStringLiteral("Amlodipin/1"),
                           QStringLiteral("AMLODIPIN SANDOZ 5 mg/1"), QStringLiteral("AMLODIPIN-TEVA 10 mg tabletta/1"),
                           QStringLiteral("Amilodipin forte/2"), QStringLiteral("Bmlodipin/2")}));
    // At most max ids.
    EXPECT_EQ(index.find(QStringLiteral("amlodipn"), 2).size(), 2);
    // The typed text as the start of a name, accents and case aside: no edit.
    EXPECT_EQ(index.find(QStringLiteral("ÁMLODÍPIN s"), 8).value(0).edits, 0);
    // Left out when only names reached by edits are asked for.
    const QStringList edited = namesOf(index.find(QStringLiteral("amlodipin s"), 8, 1), names);
    EXPECT_EQ(edited.value(0), QStringLiteral("Amlodipin/2"));
    EXPECT_FALSE(edited.join(QLatin1Char(',')).contains(QStringLiteral("SANDOZ")));
}

TEST(NearNames, WordStartsCountAsStartsWhenAsked)
{
    const QStringList names = {QStringLiteral("Esszenciális (elsődleges) magas vérnyomás"),
                               QStringLiteral("Angina pectoris, k.m.n.")};
    EXPECT_TRUE(indexOf(names).find(QStringLiteral("vernyomsa"), 8).isEmpty());
    const NearNameIndex words = indexOf(names, true);
    EXPECT_EQ(namesOf(words.find(QStringLiteral("vernyomsa"), 8), names),
              QStringList{QStringLiteral("Esszenciális (elsődleges) magas vérnyomás/1")});
    EXPECT_EQ(namesOf(words.find(QStringLiteral("elsodleges"), 8), names),
              QStringList{QStringLiteral("Esszenciális (elsődleges) magas vérnyomás/0")});
    EXPECT_EQ(namesOf(words.find(QStringLiteral("pektoris"), 8), names),
              QStringList{QStringLiteral("Angina pectoris, k.m.n./1")});
}

// The walk over the sorted names finds what comparing every name finds, in
// the same order, for slips of every kind on names that share long starts.
TEST(NearNames, TheIndexFindsWhatAScanOfEveryNameFinds)
{
    QRandomGenerator rng(40);
    const QStringList stems = {QStringLiteral("amlodipin"), QStringLiteral("amlodipin-teva"),
                               QStringLiteral("ramipril"),  QStringLiteral("rampiril"),
                               QStringLiteral("metformin"), QStringLiteral("metoprolol"),
                               QStringLiteral("losartan"),  QStringLiteral("lozartan"),
                               QStringLiteral("aa"),        QStringLiteral("ab ba"),
                               QStringLiteral("élő víz"),   QStringLiteral("ELO VIZ")};
    QStringList names;
    for (int i = 0; i < 600; ++i) {
        QString name = stems[rng.bounded(int(stems.size()))];
        const int extra = rng.bounded(4);
        for (int k = 0; k < extra; ++k)
            name += QChar(char16_t(u'a' + rng.bounded(6)));
        if (rng.bounded(3) == 0)
            name += QStringLiteral(" %1 mg").arg(rng.bounded(100));
        names << name;
    }
    for (const bool wordStarts : {false, true}) {
        const NearNameIndex index = indexOf(names, wordStarts);
        for (int round = 0; round < 400; ++round) {
            QString typed = names[rng.bounded(int(names.size()))].left(3 + rng.bounded(10));
            const int slips = rng.bounded(4);
            for (int k = 0; k < slips && typed.size() > 1; ++k) {
                const int at = rng.bounded(int(typed.size()) - 1);
                switch (rng.bounded(4)) {
                case 0:
                    typed.remove(at, 1);
                    break;
                case 1:
                    typed.insert(at, QChar(char16_t(u'a' + rng.bounded(26))));
                    break;
                case 2:
                    typed[at] = QChar(char16_t(u'a' + rng.bounded(26)));
                    break;
                default:
                    std::swap(typed[at], typed[at + 1]);
                }
            }
            for (const int minEdits : {0, 1}) {
                const auto walked = index.find(typed, 12, minEdits);
                const auto scanned = index.findByScan(typed, 12, minEdits);
                ASSERT_EQ(namesOf(walked, names), namesOf(scanned, names))
                    << typed.toStdString() << " words " << wordStarts << " min " << minEdits;
                for (int i = 0; i < walked.size(); ++i)
                    ASSERT_EQ(walked[i].id, scanned[i].id) << typed.toStdString();
            }
        }
    }
}

TEST(NearNames, NothingBeforeItIsBuilt)
{
    NearNameIndex index;
    index.add(QStringLiteral("amlodipin"), 1);
    EXPECT_FALSE(index.isBuilt());
    EXPECT_TRUE(index.find(QStringLiteral("amlodipn"), 8).isEmpty());
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(index.build(&cancel));
    EXPECT_EQ(index.keyCount(), 0);
    index.add(QStringLiteral("amlodipin"), 1);
    index.add(QString(), 2);
    ASSERT_TRUE(index.build());
    EXPECT_EQ(index.keyCount(), 1);
    EXPECT_EQ(index.find(QStringLiteral("amlodipn"), 8).value(0).id, 1);
}
