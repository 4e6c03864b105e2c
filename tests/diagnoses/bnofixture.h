// A small diagnosis dictionary with its knowledge rows, for the diagnosis
// tests: four diagnoses of the airways (two frequent), one with a quote in
// its name, the terms, articles, tests, chapters and protocols around them,
// and the drug-to-diagnosis links of one drug.
#pragma once

#include "support/fixturedb.h"

#include <gtest/gtest.h>

namespace tavrex::test {

// Every insert is checked with ASSERT_TRUE, which only ends this function on a failed insert and
// leaves the rest of the tables empty.
inline void fillBnoFixture(FixtureDb &db)
{
    // Thirteen columns: code, name, its upper-case copy, two synonym fields, seven document flags
    // and the frequency mark; the row builder below fills them in this order.
    const QStringList bnoColumns = {"BNO_KOD",        "BNO_NEV",     "UPPER_BNO_NEV", "SZIN1",         "SZIN2",
                                    "hasSzakmaiProt", "hasFinProt",  "hasJogSzabaly", "hasTherapy",    "hasGpUpdate",
                                    "hasLaborDiag",   "hasMsdArticle", "GYAKORI"};
    // Builds one DICT_BNO row. flags holds one character per has-column in the order above, and
    // frequent is put in GYAKORI as given, T or empty.
    const auto bno = [](const char *code, const char *name, const char *s1, const char *s2, const char *flags,
                        const char *frequent) {
        // The upper-case name is derived from the name, so the two always agree.
        QVariantList row = {code, QString::fromUtf8(name), QString::fromUtf8(name).toUpper(), QString::fromUtf8(s1),
                            QString::fromUtf8(s2)};
        // Exactly seven characters of flags are read, so it must be at least that long; '1'
        // becomes the text 1 and any other character an empty string.
        for (int i = 0; i < 7; ++i)
            row << (flags[i] == '1' ? QStringLiteral("1") : QString());
        row << frequent;
        return row;
    };
    // J45.9 has every flag and is frequent; J44.9 is frequent with only the therapy and labor
    // flags; Z99.8 has a quote, a percent sign and an underscore in its name.
    ASSERT_TRUE(db.insertRows(
        "DICT_BNO", bnoColumns,
        {bno("J45.9", "Asthma, k.m.n.", "ASZTMA", "ASTHMA BRONCHIALE", "1111111", "T"),
         bno("J45.0", "Túlnyomóan allergiás asthma", "", "", "0000000", ""),
         bno("J44.9", "Idült obstruktív tüdőbetegség, k.m.n.", "COPD", "", "0001010", "T"),
         bno("A01.0", "Typhus abdominalis", "HASTÍFUSZ", "", "0000000", ""),
         bno("Z99.8", "Függőség egyéb eszköztől (O'Brien-féle 50%_os)", "", "", "0000000", "")}))
        << db.error().toStdString();
    // Knowledge codes D1 to D3 with other names; the next table ties them to BNO codes, D2 to both
    // J45.9 and J44.9 with KAPCS r, the others with w.
    ASSERT_TRUE(db.insertRows("DICT_DIAG_CODE", {"DIAG_CODE", "DIAG_NEVE", "EGYEB_NEV"},
                              {{"D1", "Asthma", "asztma"}, {"D2", "Hörgőgörcs", ""}, {"D3", "COPD", "tüdőbetegség"}}));
    ASSERT_TRUE(db.insertRows("DICT_DIAG_BNO", {"DIAG_CODE", "BNO_KOD", "KAPCS"},
                              {{"D1", "J45.9", "w"}, {"D2", "J45.9", "r"}, {"D3", "J44.9", "w"}, {"D2", "J44.9", "r"}}));
    // A single paragraph of several sentences, kept as the TXT of the first book row.
    const QString asthmaText = QString::fromUtf8(
        "<p>A légutak idült gyulladásos betegsége, amely rohamokban jelentkező nehézlégzéssel jár. A felnőttkori "
        "asztma gyakran allergiás eredetű; a kezelés alapja az inhalációs gyulladáscsökkentő. A rohamoldó készítményt "
        "a beteg mindig tartsa magánál, és a panaszokat naplózza, hogy a kiváltó okok kiderüljenek. Évente "
        "legalább egyszer légzésfunkciós vizsgálat javasolt.</p>");
    ASSERT_TRUE(db.insertRows("DICT_GP_KONYV", {"ID", "KONYV", "CIM1", "TXT", "SZERZO", "MUNKAHELY", "FORRAS"},
                              {{1, "GPU2011", "Az asztma kezelése", asthmaText, "Dr. Minta Anna", "Mintafalvi Rendelő",
                                "Dr. Próba Csilla"},
                               {2, "GPU2008", "Hörgőgörcs gyermekkorban", "<p>Rövid szöveg. Második mondat.</p>",
                                "Dr. Példa Dénes", "Próbahegyi Egyetem", "Dr. Minta Anna"}}));
    // Article 1 is linked to D1 and D2, article 2 only to D2, each link with its own REF.
    ASSERT_TRUE(db.insertRows("DICT_GP_KONYV_DIAG", {"KONYV", "CIKK_ID", "DIAG_CODE", "REF"},
                              {{"GPU2011", 1, "D1", 5}, {"GPU2011", 1, "D2", 9}, {"GPU2008", 2, "D2", 3}}));
    ASSERT_TRUE(db.insertRows("DICT_LABOR", {"ID", "NEV", "LEIRAS"},
                              {{1, "Vérgázanalízis", "<p>pO2 normálisan 10-13 kPa.</p>"},
                               {2, "CRP", "<p>5 mg/l alatt.</p>"},
                               {3, "Össz-IgE", "<p>100 kU/l alatt.</p>"}}));
    // Lab tests 2 and 3 belong to D1 and test 1 to D3; D2 has none.
    ASSERT_TRUE(db.insertRows("DICT_DIAG_LABOR", {"DIAG_CODE", "LABOR_ID"}, {{"D1", 2}, {"D1", 3}, {"D3", 1}}));
    ASSERT_TRUE(db.insertRows("DICT_MSD", {"URL", "TITLE"},
                              {{"msd_asztma.htm", "Asztma"}, {"msd_egyeb.htm", "Egyéb légúti betegségek"}}));
    // Both MSD pages link to D1; the asthma page links to D2 as well.
    ASSERT_TRUE(db.insertRows("DICT_MSD_DIAG", {"URL", "DIAG_CODE", "REF"},
                              {{"msd_asztma.htm", "D1", 5}, {"msd_asztma.htm", "D2", 4}, {"msd_egyeb.htm", "D1", 2}}));
    // Protocols with section, type and a relative PDF path; DICT_MML_BNO ties them by MML_FI to
    // BNO codes, two to J45.9 and one to A01.0.
    ASSERT_TRUE(db.insertRows("DICT_MML", {"MML_ID", "MML_SECTION", "MML_TIPUS", "MML_NAME", "MML_URL"},
                              {{1, "Tüdőgyógyászat", "ML", "Módszertani levél az asztmáról", "j/mml_0001.pdf"},
                               {2, "Tüdőgyógyászat", "P", "Az asztma szakmai protokollja", "j/mml_0002.pdf"},
                               {3, "Fertőző betegségek", "IE", "Irányelv a hastífuszról", "a/mml_0003.pdf"}}));
    ASSERT_TRUE(db.insertRows("DICT_MML_BNO", {"MML_FI", "BNO_KOD"}, {{1, "J45.9"}, {2, "J45.9"}, {3, "A01.0"}}));
    ASSERT_TRUE(db.insertRows("DICT_FINPROT", {"FINPROT_ID", "FINPROT_NAME", "FINPROT_URL"},
                              {{1, "Az asztma finanszírozási eljárásrendje", "finprot_0001.pdf"}}));
    // Only J45.9 has a financing protocol.
    ASSERT_TRUE(db.insertRows("DICT_FINPROT_BNO", {"FINPROT_FI", "BNO_KOD"}, {{1, "J45.9"}}));
    // Drug links: ATC R03AC02 reaches J45.9 and J45.0, R03BA01 reaches J44.9, and the EU point
    // table ties TTT 123456789 to A01.0.
    ASSERT_TRUE(db.insertRows("GY_ATC_BNO", {"ATC_QMT", "BNO_KOD"},
                              {{"R03AC02", "J45.9"}, {"R03AC02", "J45.0"}, {"R03BA01", "J44.9"}}));
    ASSERT_TRUE(db.insertRows("GY_EUPONT_BNO", {"TTT", "BNO_KOD", "REND_ID", "RENDELET_KOD"},
                              {{"123456789", "A01.0", "EU100", "1"}}));
}

} // namespace tavrex::test
