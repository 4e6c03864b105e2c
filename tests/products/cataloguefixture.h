#pragma once
// A small catalogue for the product catalogue tests: five products, six
// components, an indication-group tree with claimed effects, contraindications,
// component interactions and the catalogue's type-ahead dictionary.
//
//   E1 Vasember Ferro      iron + vitamin C (contraindication, interactions, effects)
//   E2 Napfény D3          vitamin D3
//   E3 Üres termék         no component at all
//   E4 Izomerő             no component row; ingredient code X1 (magnesium citrate)
//   E5 Izomerő Duo         ingredient code K1, a combination holding X1
#include "../drugs/searchfixture.h"

namespace tavrex::testing {

inline void fillCatalogueRows(SchemaDb &f)
{
    f.exec(QStringLiteral(R"SQL(
INSERT INTO ETK_TORZS (QMT_ID, GY_NEV, GYFORMA, HATONEV, FORGALMAZO_NEVE, TT, SZ, REND_FI, DDD, GY_KISZ, QMTHATKOD, ATC_QMT) VALUES
 ('E1', 'Vasember Ferro', 'kapszula', 'Vas, C-vitamin', 'Minta Kft.', '1', '1', '1', '1', '30x', '', 'B03AA02'),
 ('E2', 'Napfény D3', 'kapszula', 'D3-vitamin', 'Minta Kft.', '1', '1', '1', '1', '60x', '', 'A11CC05'),
 ('E3', 'Üres termék', 'por', '', 'Minta Kft.', '1', '1', '1', '1', '1x', '', ''),
 ('E4', 'Izomerő', 'tabletta', '', 'Minta Kft.', '1', '1', '1', '1', '20x', 'X1', ''),
 ('E5', 'Izomerő Duo', 'tabletta', '', 'Minta Kft.', '1', '1', '1', '1', '20x', 'K1', '');
INSERT INTO DICT_QMTHATOKOD (QMTHAT_ID, QMTHATNEV) VALUES ('X1', 'magnézium-citrát');
INSERT INTO GY_KOMBINACIO (QMTKOMB_ID, QMTHAT_FI) VALUES ('K1', 'X1');
INSERT INTO ETK_ATC (ID, NEV) VALUES (1, 'C-vitamin'), (2, 'D3-vitamin'), (7, 'Vas'), (8, 'Kalcium'), (9, 'Cink'), (10, 'Nem használt');
INSERT INTO ETK_ATC_TORZS (NEV_ID, ATC_ID, TXT) VALUES ('E1', 7, '14 mg'), ('E1', 1, '80 mg'), ('E2', 2, '50 µg');
INSERT INTO ETK_INDIKACIO_CSOPORT (ID, KOD, SZINT, NEV) VALUES
 (100, '01', 1, 'Immunrendszer'), (101, '0101', 2, 'Immunműködés'),
 (200, '02', 1, 'Vérképzés'), (201, '0201', 2, 'Vörösvértestek'), (202, '020101', 3, 'Hemoglobin');
INSERT INTO ETK_ATC_INDIKACIO (ATC_ID, IND_ID, NEV) VALUES
 (1, 101, 'segíti az immunműködést'), (7, 101, 'hozzájárul az immunműködéshez'),
 (7, 201, 'hozzájárul a vörösvértestek képződéséhez'), (2, 101, 'D3 és immunrendszer');
INSERT INTO ETK_ALITASOK (ID, NEV) VALUES (1, 'Immunerősítő hatás'), (2, 'Vérképző hatás'), (3, 'Fáradtság csökkentése');
INSERT INTO ETK_KAPCS_ALITAS_INDIKACIO (IND_ID, ALL_ID) VALUES (101, 1), (201, 2), (201, 3);
INSERT INTO ETK_ELLENJAV (ID, NEV) VALUES (1, 'Hemokromatózis'), (2, 'Vesekő');
INSERT INTO ETK_ATC_ELLENJAV (ELL_ID, ATC_ID) VALUES (1, 7), (2, 1), (2, 8);
INSERT INTO ETK_TORZS_KAPCS (ETK_TORZS_ID, KAPCS_ID) VALUES ('E1', 1), ('E2', 2);
INSERT INTO ETK_KAPCS_ELLENJAV (ETK_KAPCS_ID, ELL_ID) VALUES (1, 1), (1, 2);
INSERT INTO ERK_KH (ATC1_ID, ATC2_ID, KHL_ID, LEIRAS) VALUES
 (8, 7, 3, 'A kalcium csökkenti a vas felszívódását.'), (9, 1, 3, 'A cink és a C-vitamin <együtt> adható.');
INSERT INTO DICT_TERMEKKERESO (NEV, TIPUS, KERESO, NAGYNEV) VALUES
 ('Vasember Ferro', 5, 'E1', 'VASEMBER FERRO'), ('Napfény D3', 5, 'E2', 'NAPFÉNY D3'),
 ('Izomerő', 1, 'E4', 'IZOMERŐ'), ('magnézium-citrát', 2, 'X1', 'MAGNÉZIUM-CITRÁT'),
 ('Vas', 6, '7', 'VAS');
)SQL"));
}

} // namespace tavrex::testing
