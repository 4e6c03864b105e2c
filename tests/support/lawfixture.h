// A small legislation database: four packs, four law entries with texts,
// subsidy points with specialties and the diagnoses of two entries.
//
//   Alfa 10 mg    100000001  entries 12/b (EU90) and 5 (EU90)
//   Béta 5 mg     100000002  entry 12/b (EU90)
//   Gamma <forte> 100000003  no entry
//   Delta 1 mg    100000004  entry 12/b (EU90)
#pragma once

#include "support/fixturedb.h"

#include <gtest/gtest.h>

namespace tavrex::test {

// Builds a 300-character text of 139 'a', 40 'b', a '.', 119 'c' and a closing '.'; the first '.'
// is at index 179 and the last at index 299.
inline QString longLawText()
{
    // 300 characters; the first "." at or after position 140 stands at 180.
    QString text = QString(139, 'a') + QString(40, 'b') + '.' + QString(119, 'c') + '.';
    // Replaces one 'a' with a tab (and the next line another with a newline); the length stays 300
    // and the '.' positions stay the same.
    text[20] = '\t';
    text[30] = '\n';
    return text;
}

// The ASSERT_TRUE checks return from this void helper only, not from the calling test, so a caller
// that must stop on a failed fill has to check for a fatal failure itself.
inline void fillLawFixture(FixtureDb &db)
{
    ASSERT_TRUE(db.isValid()) << db.error().toStdString();
    // QMT_ID links each pack to its GY_KOZLONY rows; the TTT_OEP values are the TTT keys used by
    // GY_EUPONT_BNO.
    ASSERT_TRUE(db.insertRows("GY_GYOGYSZER", {"QMT_ID", "GY_NEV", "TTT_OEP"},
                              {{"5000000000001", "Alfa 10 mg", "100000001"},
                               {"5000000000002", "Béta 5 mg", "100000002"},
                               {"5000000000003", "Gamma <forte>", "100000003"},
                               {"5000000000004", "Delta 1 mg", "100000004"}}));
    // Pack 5000000000003 has no row here, which is what leaves Gamma without an entry.
    ASSERT_TRUE(db.insertRows("GY_KOZLONY", {"QMT_ID", "RENDELET_KOD", "REND_ID"},
                              {{"5000000000001", "12/b", "EU90"},
                               {"5000000000001", "5", "EU90"},
                               {"5000000000002", "12/b", "EU90"},
                               {"5000000000004", "12/b", "EU90"}}));
    // Texts are keyed by REND_ID plus RENDELET_KOD; the two EU100 texts match no pack row, and
    // only the 12/b text carries markup.
    ASSERT_TRUE(db.insertRows(
        "DICT_KOZLONYTEXT", {"REND_ID", "RENDELET_KOD", "KOZLONY_TEXT"},
        {{"EU90", "12/b",
          "- <b>Eü90 12/b</b> Máj betegségeinek kezelése. A támogatott rendelés feltétele a szakorvosi vizsgálat, "
          "amelyet a kezelés megkezdése előtt el kell végezni, és a kezelés során évente meg kell ismételni."},
         {"EU90", "5", "Epilepszia kezelése."},
         {"EU100", "10", "Kalcium pótlása osteoporosisban."},
         {"EU100", "2", longLawText()}}));
    // EUTIP is written "EÜ90" here while REND_ID elsewhere is "EU90". Point 3 (12/a) belongs to no
    // pack entry.
    ASSERT_TRUE(db.insertRows("PUPHA_EUPONTOK", {"ID", "EUTIP", "KODSZAM", "PERJEL"},
                              {{1, "EÜ90", 12, "b"}, {2, "EÜ90", 5, ""}, {3, "EÜ90", 12, "a"}}));
    ASSERT_TRUE(db.insertRows("PUPHA_SZAKVKODOK", {"ID", "KOD", "LEIRAS"},
                              {{1, 0, "Bármely szakképesítés"},
                               {2, 10000, "Bármely szakorvos"},
                               {3, 101, "Belgyógyászat"},
                               {4, 102, "Kardiológia <x>"}}));
    // EUPONT_ID points at PUPHA_EUPONTOK.ID and SZAKV_ID at PUPHA_SZAKVKODOK.ID. Point 1 has three
    // rows, whose KATEGORIA is set, a single space and empty in turn.
    ASSERT_TRUE(db.insertRows("PUPHA_EUJOGHOZZAR",
                              {"EUPONT_ID", "SZAKV_ID", "JOGOSULT", "JOGOSULT_ID", "KATEGORIA_ID", "KATEGORIA",
                               "JIDOKORLAT"},
                              {{1, 3, "Szakorvos", 1, 0, "Bármely ellátási forma", 0},
                               {1, 1, "Bármely orvos", 4, 2, "Járóbeteg-szakellátás", 12},
                               {1, 2, "Szakorvos javaslatára", 2, 3, " ", 6},
                               {2, 3, "Szakorvos", 1, 0, "", 0},
                               {3, 4, "Más pont", 1, 0, "", 0}}));
    // Only pack 100000001 has diagnoses, one for each of its two entries.
    ASSERT_TRUE(db.insertRows("GY_EUPONT_BNO", {"TTT", "BNO_KOD", "REND_ID", "RENDELET_KOD"},
                              {{"100000001", "K70.3", "EU90", "12/b"}, {"100000001", "G40.9", "EU90", "5"}}));
}

} // namespace tavrex::test
