/*
 * Sets up the drug tests' database: SchemaDb takes the empty fixture database, closes the
 * fixture's own handle and reopens the same file read-write through the program's Database layer.
 * Tests construct a SchemaDb, load rows with exec or a fill helper, then query db. The path is
 * kept so a test can close the connection, compare the file's bytes and reopen it. fillSearchRows
 * loads the packs, ingredients and dictionary rows that the search tests query.
 */
#pragma once
// A small reference database for the drug search and eligibility tests:
// the fixture database (full schema, empty) with the rows the cases need.
#include "core/database.h"
#include "support/fixturedb.h"
#include "support/qtprinters.h"

#include <QString>

#include <gtest/gtest.h>

#include <ostream>


namespace tavrex::testing {

// The fixture database with a connection of the program's database layer.
class SchemaDb {
public:
    // The fixture's handle is closed before db opens the same path, so only one connection holds
    // the file.
    SchemaDb()
    {
        EXPECT_TRUE(fixture.isValid()) << fixture.error().toStdString();
        fixture.close();
        path = fixture.path();
        EXPECT_TRUE(db.open(path, Database::ReadWrite)) << db.lastError().toStdString();
    }
    // A failed ASSERT here returns from exec only: it records a fatal failure, but the calling
    // test keeps running.
    void exec(const QString &sql) { ASSERT_TRUE(db.executeNative(sql)) << db.lastError().toStdString(); }

    // Members are destroyed in reverse order, so db closes its connection before fixture goes
    // away.
    FixtureDb fixture;
    QString path;
    Database db;
};

// Packs, ingredients, the type-ahead dictionary, medical aids and the
// diagnosis mappings of the search tests.
inline void fillSearchRows(SchemaDb &f)
{
    // The rows cover edge cases the search has to handle: a doubled quote and double quotes in a
    // name, a NULL EGYENCSOPID, and digits inside a pack name. Combination code Y0000001 is joined
    // through GY_KOMBINACIO to two ingredients. The rows also include dictionary entries of TIPUS
    // 1 to 4 and a medical aid whose TTT is NULL.
    f.exec(QStringLiteral(R"SQL(
INSERT INTO GY_GYOGYSZER (QMT_ID, TTT_OEP, GY_NEV, GY_KISZ, HATONEV, ATC_QMT, EGYENCSOPID, QMTHATKOD, TT) VALUES
 ('Q000000000001', '111111111', 'ALGOFLEX 400 mg tabletta', '20x', 'ibuprofen', 'M01AE01', 'E1', 'M01AE01A', ''),
 ('Q000000000002', '222222222', 'NUROFEN 200 mg', '10x', 'ibuprofen', 'M01AE01', 'E1', 'M01AE01A', ''),
 ('Q000000000003', '333333333', 'RAMIPRIL ACTAVIS 5 mg', '30x', 'ramipril', 'C09AA05', 'E2', 'C09AA05A', ''),
 ('Q000000000004', '444444444', 'TRITACE 5 mg', '28x', 'ramipril', 'C09AA05', '', 'C09AA05A', 'TT'),
 ('Q000000000005', '555555555', 'CO-DIOVAN 80/12,5 mg', '28x', 'kombináció', 'C09DA03', '', 'Y0000001', ''),
 ('Q000000000006', '123456789', 'O''NEIL "SPECIAL" krém', '50g', 'urea', 'D02AE01', '', 'D02AE01A', ''),
 ('Q000000000007', '666666666', 'Árnika kenőcs', '50g', 'árnika', 'M02AX10', '', 'M02AX10A', ''),
 ('Q000000000008', '987654321', 'KALCIUM 12345678 pezsgőtabletta', '20x', 'kalcium', 'A12AA04', NULL, 'A12AA04A', '');
INSERT INTO DICT_QMTHATOKOD (QMTHAT_ID, QMTHATNEV) VALUES
 ('M01AE01A', 'ibuprofen'), ('C09AA05A', 'ramipril'), ('C09CA03A', 'valzartán'),
 ('C03AA03A', 'hidroklorotiazid'), ('M02AX10A', 'árnika'), ('D02AE01A', 'urea'), ('A12AA04A', 'kalcium');
INSERT INTO GY_KOMBINACIO (QMTKOMB_ID, QMTHAT_FI) VALUES ('Y0000001', 'C09CA03A'), ('Y0000001', 'C03AA03A');
INSERT INTO DICT_GYOGYSZERKERESO (NEV, TIPUS, KERESO, NAGYNEV) VALUES
 ('ALGOFLEX 400 mg tabletta', 1, 'Q000000000001', 'ALGOFLEX 400 MG TABLETTA'),
 ('ALHAMBRA', 1, 'X', 'ALHAMBRA'),
 ('ALAPKRÉM', 1, 'X', 'ALAPKRÉM'),
 ('ibuprofen', 2, 'M01AE01A', 'IBUPROFEN'),
 ('C09AA05 -  ramipril', 2, 'C09AA05', 'C09AA05 -  RAMIPRIL'),
 ('árnika', 2, 'M02AX10A', 'ÁRNIKA'),
 ('ARNIKOL', 1, 'X', 'ARNIKOL'),
 ('O''NEIL "SPECIAL" krém', 1, 'Q000000000006', 'O''NEIL "SPECIAL" KRÉM'),
 ('Járókeret', 3, '', 'JÁRÓKERET'),
 ('Járássegítők', 4, '1206', 'JÁRÁSSEGÍTŐK');
INSERT INTO DICT_GYSE (NEV, ISO_KOD, TTT) VALUES
 ('Járókeret', '120603', '900000001'), ('Járóbot', '120303', '900000002'),
 ('Kerekesszék', '122203', '900000003'), ('Régi járókeret', '120699', NULL);
INSERT INTO GY_ATC_BNO (ATC_QMT, BNO_KOD) VALUES ('M01AE01', 'M10'), ('M01AE01', 'M1090');
INSERT INTO GY_EUPONT_BNO (TTT, BNO_KOD) VALUES ('333333333', 'I10');
)SQL"));
}

} // namespace tavrex::testing
