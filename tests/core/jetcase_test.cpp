// UCase and LCase in statements give the texts the program's own upperText()
// and QString::toLower give, whichever path the function takes inside.
#include "core/database.h"
#include "core/jetsql.h"
#include "core/textutil.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace tavrex;

namespace {

// Runs one statement selecting UCase and LCase of the same quoted text, and expects the first to
// equal upperText and the second QString::toLower.
void expectSameCase(Database &db, const QString &text)
{
    Query q(&db);
    ASSERT_TRUE(q.open(QStringLiteral("select UCase(") + quotedStr(text) + QStringLiteral("), LCase(")
                       + quotedStr(text) + QStringLiteral(")")))
        << q.lastError().toStdString();
    EXPECT_EQ(q.asString(0), upperText(text)) << text.toStdString();
    EXPECT_EQ(q.asString(1), text.toLower()) << text.toStdString();
}

TEST(JetCase, EveryLatinLetterAndItsNeighbours)
{
    Database db;
    ASSERT_TRUE(db.openMemory());
    // Every code point from 1 to 0x2FF, twice, among other letters including Ő, so each one is
    // tested beside both ASCII and non-ASCII neighbours.
    for (char32_t c = 1; c < 0x300; ++c)
        expectSameCase(db, QStringLiteral("x") + QString::fromUcs4(&c, 1) + QStringLiteral("Őy")
                               + QString::fromUcs4(&c, 1));
    for (const char *t : {"Straße", "İstanbul ılık", "ΣΊΣΥΦΟΣ ﬁnom", "árvíztűrő tükörfúrógép", "ǰ ŉ Ǆǅǆ",
                          "Ⱥ ⱥ Ȿ", "ÁRVÍZTŰRŐ TÜKÖRFÚRÓGÉP 😀"})
        expectSameCase(db, QString::fromUtf8(t));
}

TEST(JetCase, MixedTexts)
{
    Database db;
    ASSERT_TRUE(db.openMemory());
    const QString pool = QString::fromUtf8("aAzZ09 -'ÁáÉéŐőŰűÖöÜüßİıǅΣσςЖжſµÿŸ");
    QRandomGenerator rng(7);
    for (int i = 0; i < 400; ++i) {
        QString t;
        // bounded's upper end is exclusive, giving 1 to 15 characters; the fixed seed 7 makes
        // every run test the same 400 texts.
        const int n = rng.bounded(1, 16);
        for (int k = 0; k < n; ++k)
            t += pool[rng.bounded(pool.size())];
        expectSameCase(db, t);
    }
}

} // namespace
