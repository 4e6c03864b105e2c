-- Schema of the Tavrex reference database (SQLite).
--
-- Every table and column the program's statements name, with an index on every
-- join and filter column they use. The generator (tools/sampledb) and the test
-- fixture builder (tests/support/fixturedb.*) both build their files from this
-- one text.
--
-- Text columns are written as the token @TEXT@. The loader replaces it by
--   TEXT COLLATE <collation>
-- where <collation> is the name on the "@collation" line below: the one place
-- that names the collation. The program's database layer registers a collation
-- of that name (equal when the case-folded texts are equal, accented letters
-- included, as the maker's Jet files compare text), and the generator and the
-- test fixtures register the very same one, so the indexes they build are in
-- the order the program searches them. A connection that lacks it cannot
-- compare or sort these columns ("no such collation sequence").
--
-- @collation JETNOCASE
--
-- Numbers: columns that statements compare with unquoted literals, add to or
-- sum are INTEGER; everything else is text, as in the maker's files (prices,
-- levels shown as codes, ids carried inside texts).
-- '' and NULL are different values here: statements test "is null" on some
-- columns and "= ''" / "<> ''" on others, and the data keeps both.
--
-- Choices where the program's readers disagree about a table:
--  * ETK_ATC_ELLENJAV is read by the product catalogue's contraindication page
--    although the list of tables of the file omits it: it is here.
--  * GY_PUPHA_GYOGYSZ and DICT_GP_UPDATE are part of the file but no statement
--    names a column of theirs: each gets a small key + name layout.
--  * The medical-aid grid shares the drug grid's hint and click rules, which
--    read EU90_SZAKVIZSGA / EU100_SZAKVIZSGA, GY_NEV, TTT_OEP and QMT_ID. DICT_GYSE
--    therefore carries those columns besides its own NEV and TTT (GY_NEV = NEV,
--    TTT_OEP = TTT in the data), so both sets of readers work without mapping.
--  * ETK_TORZS.ATC_QMT exists: the catalogue's row change selects ATC adverts.
--  * Subsidy point kinds: REND_ID (GY_KOZLONY, GY_EUPONT_BNO, DICT_KOZLONYTEXT)
--    is stored without the accent ("EU100", "EU90"); PUPHA_EUPONTOK.EUTIP with it
--    ("EÜ100"). The list page turns Ü into U before it reads DICT_KOZLONYTEXT and
--    the eligibility statement turns U into Ü before it reads PUPHA_EUPONTOK, so
--    both lookups find their rows.
--  * Column spellings that differ only in letter case (hasFinProt/hasFINPROT,
--    intfelkor/IntFelKor, AlkEl_FI/ALKEL_FI) are one column; SQLite and the
--    field lookups ignore the case of ASCII names.
--  * Names that statements use unqualified in joins exist in one joined table
--    only: BNO_KOD is not a column of GY_GYOGYSZER, ATC_QMT and TTT are not
--    columns of DICT_BNO, PECSETKOD is not in PUPHA_SZAKVKODOK, COUNTATC is only
--    in ETKTEMP, qmthatuj only in INTERAKCIO, and Szakképesítés, Egyetem and
--    Főcím only in DOREZ_DATA.
--  * Non-ASCII column names (HERBS."NÉV", HERBS."JELENTŐSÉG" and the course
--    columns) are spelled exactly as the statements spell them, UTF-8.
--  * Texts hold plain accented letters (UTF-8), not HTML entities.
--  * ETKTEMP, the catalogue's scratch table, is not part of the file: the
--    effects page makes it with the connection ("select ... into etktemp"
--    becomes a TEMP table) and drops it there, so the file is never written.
--  * DB_INFO is the file's own description (version, sample-data notice); no
--    reader of the program needs it.

-- ---------------------------------------------------------------- packs ----

CREATE TABLE GY_GYOGYSZER (
  QMT_ID            @TEXT@ NOT NULL PRIMARY KEY,  -- 13 characters
  TTT_OEP           @TEXT@,   -- nine-digit TTT code
  GY_NEV            @TEXT@,
  GY_KISZ           @TEXT@,
  HATONEV           @TEXT@,
  ATC_QMT           @TEXT@,
  EGYENCSOPID       @TEXT@,   -- '' = no equivalence group
  QMTHATKOD         @TEXT@,   -- 8-character ingredient code or "Y…" combination
  TT                @TEXT@,   -- "TT" = registration cancelled
  REND_FI           @TEXT@,
  STATUSZ           @TEXT@,
  KGY               @TEXT@,
  UB                @TEXT@,
  HM                @TEXT@,
  KK                @TEXT@,
  EU90              @TEXT@,
  EU100             @TEXT@,
  EU90_SZAKVIZSGA   @TEXT@,   -- condition lines spec|label1|label2|suffix|place|entitlement|months
  EU100_SZAKVIZSGA  @TEXT@,
  FOGYARB           @TEXT@,
  AR_ALT            @TEXT@,
  AR_EU90           @TEXT@,
  NTK               @TEXT@,
  INTERAKCIO_MAX    @TEXT@,   -- "1".."5"
  INT_HERBS         @TEXT@,   -- HERBS ids separated by "#"
  INT_HERBS_MAX     @TEXT@,
  TERH_MAX          @TEXT@,   -- NULL = not reviewed yet
  SZOPT_MAX         @TEXT@,
  WADA              @TEXT@,   -- category|sub1|sub2
  HIANYCIKK         @TEXT@,   -- start|end|reason|substitute
  GEPEK_FIGY        @TEXT@,
  LACT              @TEXT@,
  SACH              @TEXT@,
  BENZ              @TEXT@,
  GLUT              @TEXT@,
  GLUK              @TEXT@,
  HATTART           @TEXT@,
  HATTARTDOB        @TEXT@,
  HATTARTME         @TEXT@,
  DOT               @TEXT@,
  OEP_EGYENCSOPID   @TEXT@,
  FORGALOMBAN       @TEXT@,
  OGYI_TKSZ         @TEXT@,
  FORGALMAZO_NEVE   @TEXT@,
  ADD_INTERAKCIO    @TEXT@,   -- grid column of width 0, always empty
  PRIZE_LEVEL       @TEXT@,   -- positions 1/3/5: general / EU90 / EU100 price level
  TBTAM_FI          @TEXT@,   -- "0NT" = not subsidised
  SWITCH_OEP        @TEXT@,
  GY_TIP_FI         @TEXT@,
  ALK_ID            @TEXT@,   -- SPC id, '' = none
  FORMA             @TEXT@,   -- '' = shape unknown
  SZIN              @TEXT@,   -- '' = colour unknown
  PIC_TABLETTA      @TEXT@,
  PIC_BLISZTER      @TEXT@,
  PIC_DOBOZ         @TEXT@,
  ADM_FI            @TEXT@,   -- administration code, "P" = parenteral
  ADM_INT           @TEXT@,   -- interaction route code
  QMTOGYI_FI        @TEXT@    -- OGYI group code
);
CREATE INDEX GY_GYOGYSZER_TTT_OEP ON GY_GYOGYSZER (TTT_OEP);
-- No index on the drug list order (TT, GY_NEV, GY_KISZ): with one SQLite
-- walks the whole table in that order, one row lookup per pack, for every
-- name search (whose LIKE on UCase() no index can serve); a scan and a sort
-- of the few packs found is about twice as fast, and the unfiltered list is
-- no slower.
CREATE INDEX GY_GYOGYSZER_GY_NEV ON GY_GYOGYSZER (GY_NEV);
CREATE INDEX GY_GYOGYSZER_ATC_QMT ON GY_GYOGYSZER (ATC_QMT);
CREATE INDEX GY_GYOGYSZER_QMTHATKOD ON GY_GYOGYSZER (QMTHATKOD);
CREATE INDEX GY_GYOGYSZER_EGYENCSOPID ON GY_GYOGYSZER (EGYENCSOPID);
CREATE INDEX GY_GYOGYSZER_ALK_ID ON GY_GYOGYSZER (ALK_ID);
CREATE INDEX GY_GYOGYSZER_TERH_MAX ON GY_GYOGYSZER (TERH_MAX);


CREATE TABLE GY_GYOGYSZER_YQV (
  QMT_ID        @TEXT@ NOT NULL PRIMARY KEY,
  FORMA         @TEXT@,
  SZIN          @TEXT@,
  PIC_TABLETTA  @TEXT@,
  PIC_BLISZTER  @TEXT@,
  PIC_DOBOZ     @TEXT@
);

CREATE TABLE GY_KOMBINACIO (
  QMTKOMB_ID  @TEXT@,   -- "Y…" = GY_GYOGYSZER.QMTHATKOD
  QMTHAT_FI   @TEXT@    -- component ingredient code
);
CREATE INDEX GY_KOMBINACIO_QMTKOMB_ID ON GY_KOMBINACIO (QMTKOMB_ID);
CREATE INDEX GY_KOMBINACIO_QMTHAT_FI ON GY_KOMBINACIO (QMTHAT_FI);

CREATE TABLE GY_KOZLONY (
  QMT_ID        @TEXT@,
  RENDELET_KOD  @TEXT@,   -- "12", "12/b", "12\b", "12./A."
  REND_ID       @TEXT@    -- "EU100", "EU90" (no accent)
);
CREATE INDEX GY_KOZLONY_QMT_ID ON GY_KOZLONY (QMT_ID);
CREATE INDEX GY_KOZLONY_REND ON GY_KOZLONY (REND_ID, RENDELET_KOD);
CREATE INDEX GY_KOZLONY_RENDELET_KOD ON GY_KOZLONY (RENDELET_KOD);

CREATE TABLE GY_ATC_BNO (
  ATC_QMT  @TEXT@,
  BNO_KOD  @TEXT@
);
CREATE INDEX GY_ATC_BNO_ATC_QMT ON GY_ATC_BNO (ATC_QMT);
CREATE INDEX GY_ATC_BNO_BNO_KOD ON GY_ATC_BNO (BNO_KOD);

CREATE TABLE GY_EUPONT_BNO (
  TTT           @TEXT@,
  BNO_KOD       @TEXT@,
  REND_ID       @TEXT@,
  RENDELET_KOD  @TEXT@
);
CREATE INDEX GY_EUPONT_BNO_TTT ON GY_EUPONT_BNO (TTT);
CREATE INDEX GY_EUPONT_BNO_BNO_KOD ON GY_EUPONT_BNO (BNO_KOD);
CREATE INDEX GY_EUPONT_BNO_REND ON GY_EUPONT_BNO (REND_ID, RENDELET_KOD);

-- OEP drug records: no statement reads them; key and name only.
CREATE TABLE GY_PUPHA_GYOGYSZ (
  TTT      @TEXT@ PRIMARY KEY,
  NEV      @TEXT@,
  KISZ     @TEXT@,
  ATC      @TEXT@
);

-- --------------------------------------------------------- dictionaries ----

CREATE TABLE DICT_QMTHATOKOD (
  QMTHAT_ID      @TEXT@ NOT NULL PRIMARY KEY,  -- 8 = molecule; 5, 4, 3, 1 = groups
  QMTHATNEV      @TEXT@,
  PRODUCT_COUNT  INTEGER
);

CREATE TABLE DICT_WADA (
  ID      INTEGER,   -- 0 = category, 1 = sub-category
  TIP     @TEXT@,
  "DESC"  @TEXT@
);
CREATE INDEX DICT_WADA_TIP ON DICT_WADA (TIP, ID);

CREATE TABLE DICT_TERH_FIGY (
  TERH_FIGY_KOD   @TEXT@ PRIMARY KEY,
  FIGYELMEZTETES  @TEXT@
);

CREATE TABLE DICT_SZOPT_FIGY (
  SZOPT_FIGY_KOD  @TEXT@ PRIMARY KEY,
  FIGYELMEZTETES  @TEXT@
);

CREATE TABLE DICT_GEPEK_FIGY (
  GEPEK_FIGY_KOD        @TEXT@ PRIMARY KEY,
  FIGYELMEZTETES_ROVID  @TEXT@
);

CREATE TABLE DICT_GYOGYSZERKERESO (
  NEV      @TEXT@,
  TIPUS    INTEGER,   -- 1 drug, 2 ingredient, 3 medical aid, 4 medical-aid group
  KERESO   @TEXT@,
  NAGYNEV  @TEXT@     -- upper-case NEV
);
CREATE INDEX DICT_GYOGYSZERKERESO_NAGYNEV ON DICT_GYOGYSZERKERESO (NAGYNEV);
CREATE INDEX DICT_GYOGYSZERKERESO_NEV ON DICT_GYOGYSZERKERESO (NEV);

CREATE TABLE DICT_GYSE (
  NEV                  @TEXT@,
  ISO_KOD              @TEXT@,
  TTT                  @TEXT@,
  GYSE_KISZ            @TEXT@,
  KGY                  @TEXT@,
  UB                   @TEXT@,
  HM                   @TEXT@,
  EU90                 @TEXT@,
  EU100                @TEXT@,
  KK                   @TEXT@,
  FOGYARB              @TEXT@,
  TAMFTB               @TEXT@,
  EU9FTB               @TEXT@,
  KIHI                 @TEXT@,
  KIHIDO_EUEM          @TEXT@,
  KIHIDO_EUKIEM        @TEXT@,
  FELIRHATO_ME         @TEXT@,
  FELIRHATO_ME_EUEM    @TEXT@,
  FELIRHATO_ME_EUKIEM  @TEXT@,
  EGYEDI               @TEXT@,
  FORGALMAZO_NEVE      @TEXT@,
  -- shared with the drug grid's rules (see the note at the top)
  QMT_ID               @TEXT@,
  EU90_SZAKVIZSGA      @TEXT@,
  EU100_SZAKVIZSGA     @TEXT@,
  GY_NEV               @TEXT@,
  TTT_OEP              @TEXT@
);
CREATE INDEX DICT_GYSE_NEV ON DICT_GYSE (NEV);
CREATE INDEX DICT_GYSE_ISO_KOD ON DICT_GYSE (ISO_KOD);
CREATE INDEX DICT_GYSE_TTT ON DICT_GYSE (TTT);

CREATE TABLE HERBS (
  ID                 INTEGER PRIMARY KEY,
  "NÉV"              @TEXT@,
  HERB_ATC           @TEXT@,
  HATAS              @TEXT@,   -- "C" decreases, "F" increases
  SZINT              @TEXT@,
  VESZELY            @TEXT@,
  "JELENTŐSÉG"       INTEGER,  -- 1..9
  GY_HATAS           @TEXT@,
  GY_SZINT           @TEXT@,
  HERB_NAME_HUN      @TEXT@,
  GY_HATOKOD_LISTA   @TEXT@,
  HATAS2             @TEXT@,
  HATOANYAG          @TEXT@,
  HATAS_LEIRAS       @TEXT@
);

-- --------------------------------------------------------- interactions ----

CREATE TABLE INTERAKCIO (
  qmthat_fi   @TEXT@,    -- first ingredient, any level 8/5/4/3/1
  qmthatuj    @TEXT@,    -- second ingredient
  int_hatas   @TEXT@,    -- mode "S", "L" or "M"
  int_szint   INTEGER,   -- level, lower = more severe
  inttxt_fi   @TEXT@,    -- INT_TUDTXT.INTTXTID
  intirod_fi  @TEXT@,    -- INT_IROD.IROD_ID
  inter_id    INTEGER    -- INTER_OGYI.INTER_FI
);
CREATE INDEX INTERAKCIO_PAIR ON INTERAKCIO (qmthat_fi, qmthatuj);
CREATE INDEX INTERAKCIO_QMTHATUJ ON INTERAKCIO (qmthatuj);
CREATE INDEX INTERAKCIO_INTER_ID ON INTERAKCIO (inter_id);

CREATE TABLE INT_FELSZIV (
  qmthat_fi  @TEXT@,
  intadm_fi  @TEXT@,    -- route code
  intfelkor  INTEGER    -- level correction
);
CREATE INDEX INT_FELSZIV_KEY ON INT_FELSZIV (qmthat_fi, intadm_fi);

CREATE TABLE INTER_OGYI (
  INTER_FI    INTEGER,
  qmtogyi_fi  @TEXT@,
  INT_OSZINT  INTEGER
);
CREATE INDEX INTER_OGYI_KEY ON INTER_OGYI (INTER_FI, qmtogyi_fi);

CREATE TABLE INTER_PAR (
  QMTHATKOD1  @TEXT@,
  QMTHATKOD2  @TEXT@,
  HATIRANY1   @TEXT@,
  HATIRANY2   @TEXT@,
  HATAS1      @TEXT@,
  HATAS2      @TEXT@
);
CREATE INDEX INTER_PAR_PAIR ON INTER_PAR (QMTHATKOD1, QMTHATKOD2);
CREATE INDEX INTER_PAR_KOD2 ON INTER_PAR (QMTHATKOD2);

CREATE TABLE INT_LEVEL (
  LEVEL_ID   INTEGER PRIMARY KEY,
  LEVEL_TXT  @TEXT@
);

CREATE TABLE INT_TUDTXT (
  INTTXTID  INTEGER PRIMARY KEY,   -- 11000 = absorption text
  INTTXTHU  @TEXT@,
  INTTXT    @TEXT@
);

CREATE TABLE INT_IROD (
  IROD_ID   INTEGER PRIMARY KEY,
  IRODALOM  @TEXT@
);

-- ------------------------------------------------------------ diagnoses ----

CREATE TABLE DICT_BNO (
  BNO_KOD         @TEXT@ NOT NULL PRIMARY KEY,
  BNO_NEV         @TEXT@,
  UPPER_BNO_NEV   @TEXT@,
  SZIN1 @TEXT@, SZIN2 @TEXT@, SZIN3 @TEXT@, SZIN4 @TEXT@, SZIN5 @TEXT@,
  SZIN6 @TEXT@, SZIN7 @TEXT@, SZIN8 @TEXT@, SZIN9 @TEXT@, SZIN10 @TEXT@,
  hasSzakmaiProt  @TEXT@,
  hasFinProt      @TEXT@,
  hasJogSzabaly   @TEXT@,
  hasTherapy      @TEXT@,
  hasGpUpdate     @TEXT@,
  hasLaborDiag    @TEXT@,
  hasMsdArticle   @TEXT@,
  GYAKORI         @TEXT@    -- "T" = frequent
);
CREATE INDEX DICT_BNO_GYAKORI ON DICT_BNO (GYAKORI, BNO_KOD);

CREATE TABLE DICT_DIAG_CODE (
  DIAG_CODE  @TEXT@ NOT NULL PRIMARY KEY,
  DIAG_NEVE  @TEXT@,
  EGYEB_NEV  @TEXT@
);

CREATE TABLE DICT_DIAG_BNO (
  DIAG_CODE  @TEXT@,
  BNO_KOD    @TEXT@,
  KAPCS      @TEXT@    -- "w", "r", "s", "h", "a"
);
CREATE INDEX DICT_DIAG_BNO_BNO_KOD ON DICT_DIAG_BNO (BNO_KOD, KAPCS);
CREATE INDEX DICT_DIAG_BNO_DIAG_CODE ON DICT_DIAG_BNO (DIAG_CODE);

CREATE TABLE DICT_LABOR (
  ID      INTEGER PRIMARY KEY,
  NEV     @TEXT@,
  LEIRAS  @TEXT@
);

CREATE TABLE DICT_DIAG_LABOR (
  DIAG_CODE  @TEXT@,
  LABOR_ID   INTEGER
);
CREATE INDEX DICT_DIAG_LABOR_DIAG_CODE ON DICT_DIAG_LABOR (DIAG_CODE);
CREATE INDEX DICT_DIAG_LABOR_LABOR_ID ON DICT_DIAG_LABOR (LABOR_ID);

CREATE TABLE DICT_FINPROT (
  FINPROT_ID    INTEGER PRIMARY KEY,
  FINPROT_NAME  @TEXT@,
  FINPROT_URL   @TEXT@
);

CREATE TABLE DICT_FINPROT_BNO (
  FINPROT_FI  INTEGER,
  BNO_KOD     @TEXT@
);
CREATE INDEX DICT_FINPROT_BNO_BNO_KOD ON DICT_FINPROT_BNO (BNO_KOD);
CREATE INDEX DICT_FINPROT_BNO_FINPROT_FI ON DICT_FINPROT_BNO (FINPROT_FI);

CREATE TABLE DICT_MML (
  MML_ID       INTEGER PRIMARY KEY,
  MML_SECTION  @TEXT@,
  MML_TIPUS    @TEXT@,   -- "ML", "IE", "P"
  MML_NAME     @TEXT@,
  MML_URL      @TEXT@
);

CREATE TABLE DICT_MML_BNO (
  MML_FI   INTEGER,
  BNO_KOD  @TEXT@
);
CREATE INDEX DICT_MML_BNO_BNO_KOD ON DICT_MML_BNO (BNO_KOD);
CREATE INDEX DICT_MML_BNO_MML_FI ON DICT_MML_BNO (MML_FI);

CREATE TABLE DICT_MSD (
  URL    @TEXT@ NOT NULL PRIMARY KEY,
  TITLE  @TEXT@
);

CREATE TABLE DICT_MSD_DIAG (
  URL        @TEXT@,
  DIAG_CODE  @TEXT@,
  REF        INTEGER
);
CREATE INDEX DICT_MSD_DIAG_DIAG_CODE ON DICT_MSD_DIAG (DIAG_CODE);
CREATE INDEX DICT_MSD_DIAG_URL ON DICT_MSD_DIAG (URL);

CREATE TABLE DICT_GP_KONYV (
  ID         INTEGER PRIMARY KEY,
  KONYV      @TEXT@,   -- "GPU2008", "GPU2011"
  CIM1       @TEXT@,
  TXT        @TEXT@,   -- HTML
  SZERZO     @TEXT@,
  MUNKAHELY  @TEXT@,
  FORRAS     @TEXT@
);

CREATE TABLE DICT_GP_KONYV_DIAG (
  KONYV      @TEXT@,
  CIKK_ID    INTEGER,
  DIAG_CODE  @TEXT@,
  REF        INTEGER
);
CREATE INDEX DICT_GP_KONYV_DIAG_DIAG_CODE ON DICT_GP_KONYV_DIAG (DIAG_CODE);
CREATE INDEX DICT_GP_KONYV_DIAG_CIKK ON DICT_GP_KONYV_DIAG (CIKK_ID, KONYV);

-- Family-doctor update list: no statement reads it; key and title only.
CREATE TABLE DICT_GP_UPDATE (
  ID     INTEGER PRIMARY KEY,
  KONYV  @TEXT@,
  CIM    @TEXT@
);

-- ---------------------------------------------------------- legislation ----

CREATE TABLE DICT_KOZLONYTEXT (
  REND_ID       @TEXT@,   -- "EU100", "EU90" (no accent)
  RENDELET_KOD  @TEXT@,
  KOZLONY_TEXT  @TEXT@    -- HTML
);
CREATE INDEX DICT_KOZLONYTEXT_REND ON DICT_KOZLONYTEXT (REND_ID, RENDELET_KOD);

-- ------------------------------------------------------ OEP public data ----

CREATE TABLE PUPHA_ORVOSOK (
  PECSETKOD  @TEXT@,   -- stamp number
  SZAKV_ID   INTEGER
);
CREATE INDEX PUPHA_ORVOSOK_PECSETKOD ON PUPHA_ORVOSOK (PECSETKOD);
CREATE INDEX PUPHA_ORVOSOK_SZAKV_ID ON PUPHA_ORVOSOK (SZAKV_ID);

CREATE TABLE PUPHA_SZAKVKODOK (
  ID      INTEGER PRIMARY KEY,
  KOD     INTEGER,   -- 0 < KOD < 10000 = a specialty; 0 and >= 10000 = any
  LEIRAS  @TEXT@
);
CREATE INDEX PUPHA_SZAKVKODOK_LEIRAS ON PUPHA_SZAKVKODOK (LEIRAS);
CREATE INDEX PUPHA_SZAKVKODOK_KOD ON PUPHA_SZAKVKODOK (KOD);

CREATE TABLE PUPHA_EUPONTOK (
  ID       INTEGER PRIMARY KEY,
  EUTIP    @TEXT@,    -- "EÜ100", "EÜ90" (with accent)
  KODSZAM  INTEGER,
  PERJEL   @TEXT@     -- lower-case suffix or ''
);
CREATE INDEX PUPHA_EUPONTOK_KEY ON PUPHA_EUPONTOK (EUTIP, KODSZAM, PERJEL);

CREATE TABLE PUPHA_EUJOGHOZZAR (
  EUPONT_ID     INTEGER,
  SZAKV_ID      INTEGER,
  JOGOSULT      @TEXT@,
  JOGOSULT_ID   INTEGER,   -- 1 and 4 = unrestricted
  KATEGORIA_ID  INTEGER,   -- 0 = unrestricted
  KATEGORIA     @TEXT@,
  JIDOKORLAT    INTEGER    -- months
);
CREATE INDEX PUPHA_EUJOGHOZZAR_EUPONT_ID ON PUPHA_EUJOGHOZZAR (EUPONT_ID);
CREATE INDEX PUPHA_EUJOGHOZZAR_SZAKV_ID ON PUPHA_EUJOGHOZZAR (SZAKV_ID);

-- ---------------------------------------------------- product catalogue ----

CREATE TABLE ETK_TORZS (
  QMT_ID           @TEXT@ NOT NULL PRIMARY KEY,
  GY_NEV           @TEXT@,
  GYFORMA          @TEXT@,
  HATONEV          @TEXT@,
  OGYI_TKSZ        @TEXT@,
  ADAGOLAS         @TEXT@,
  FORGALMAZO_NEVE  @TEXT@,
  TT               @TEXT@,
  SZ               @TEXT@,
  REND_FI          @TEXT@,
  DDD              @TEXT@,
  GY_KISZ          @TEXT@,
  QMTHATKOD        @TEXT@,
  ATC_QMT          @TEXT@
);
CREATE INDEX ETK_TORZS_ORDER ON ETK_TORZS (TT, GY_NEV, GY_KISZ);
CREATE INDEX ETK_TORZS_QMTHATKOD ON ETK_TORZS (QMTHATKOD);

CREATE TABLE ETK_TORZS_KAPCS (
  ETK_TORZS_ID  @TEXT@,
  KAPCS_ID      INTEGER
);
CREATE INDEX ETK_TORZS_KAPCS_TORZS ON ETK_TORZS_KAPCS (ETK_TORZS_ID);
CREATE INDEX ETK_TORZS_KAPCS_KAPCS_ID ON ETK_TORZS_KAPCS (KAPCS_ID);

CREATE TABLE ETK_ATC (
  ID   INTEGER PRIMARY KEY,
  NEV  @TEXT@
);

CREATE TABLE ETK_ATC_TORZS (
  NEV_ID  @TEXT@,
  ATC_ID  INTEGER,
  TXT     @TEXT@
);
CREATE INDEX ETK_ATC_TORZS_NEV_ID ON ETK_ATC_TORZS (NEV_ID);
CREATE INDEX ETK_ATC_TORZS_ATC_ID ON ETK_ATC_TORZS (ATC_ID);

CREATE TABLE ETK_INDIKACIO_CSOPORT (
  ID     INTEGER PRIMARY KEY,
  KOD    @TEXT@,    -- a child's KOD starts with its parent's
  SZINT  INTEGER,
  NEV    @TEXT@
);
CREATE INDEX ETK_INDIKACIO_CSOPORT_KOD ON ETK_INDIKACIO_CSOPORT (KOD);

CREATE TABLE ETK_ATC_INDIKACIO (
  ATC_ID  INTEGER,
  IND_ID  INTEGER,
  NEV     @TEXT@
);
CREATE INDEX ETK_ATC_INDIKACIO_ATC_ID ON ETK_ATC_INDIKACIO (ATC_ID);
CREATE INDEX ETK_ATC_INDIKACIO_IND_ID ON ETK_ATC_INDIKACIO (IND_ID);

CREATE TABLE ETK_ALITASOK (
  ID   INTEGER PRIMARY KEY,
  NEV  @TEXT@
);

CREATE TABLE ETK_KAPCS_ALITAS_INDIKACIO (
  IND_ID  INTEGER,
  ALL_ID  INTEGER
);
CREATE INDEX ETK_KAPCS_ALITAS_INDIKACIO_IND_ID ON ETK_KAPCS_ALITAS_INDIKACIO (IND_ID);
CREATE INDEX ETK_KAPCS_ALITAS_INDIKACIO_ALL_ID ON ETK_KAPCS_ALITAS_INDIKACIO (ALL_ID);

CREATE TABLE ETK_ELLENJAV (
  ID   INTEGER PRIMARY KEY,
  NEV  @TEXT@
);

CREATE TABLE ETK_KAPCS_ELLENJAV (
  ETK_KAPCS_ID  INTEGER,
  ELL_ID        INTEGER
);
CREATE INDEX ETK_KAPCS_ELLENJAV_KAPCS ON ETK_KAPCS_ELLENJAV (ETK_KAPCS_ID);
CREATE INDEX ETK_KAPCS_ELLENJAV_ELL_ID ON ETK_KAPCS_ELLENJAV (ELL_ID);

CREATE TABLE ETK_ATC_ELLENJAV (
  ELL_ID  INTEGER,
  ATC_ID  INTEGER
);
CREATE INDEX ETK_ATC_ELLENJAV_ELL_ID ON ETK_ATC_ELLENJAV (ELL_ID);
CREATE INDEX ETK_ATC_ELLENJAV_ATC_ID ON ETK_ATC_ELLENJAV (ATC_ID);

CREATE TABLE ERK_KH (
  ATC1_ID  INTEGER,
  ATC2_ID  INTEGER,
  KHL_ID   INTEGER,   -- picture intLevel(6 - KHL_ID)
  LEIRAS   @TEXT@
);
CREATE INDEX ERK_KH_ATC1_ID ON ERK_KH (ATC1_ID);
CREATE INDEX ERK_KH_ATC2_ID ON ERK_KH (ATC2_ID);

CREATE TABLE DICT_TERMEKKERESO (
  NEV      @TEXT@,
  TIPUS    INTEGER,   -- 1 product, 2 and 6 ingredient, 3 aid, 4 aid group, 5 supplement
  KERESO   @TEXT@,
  NAGYNEV  @TEXT@
);
CREATE INDEX DICT_TERMEKKERESO_NAGYNEV ON DICT_TERMEKKERESO (NAGYNEV);
CREATE INDEX DICT_TERMEKKERESO_NEV ON DICT_TERMEKKERESO (NEV);


-- -------------------------------------------------------------- courses ----

CREATE TABLE DOREZ_DATA (
  "SzűrésMind"     INTEGER,   -- DOREZ_KAPCS.ID
  "Szakképesítés"  @TEXT@,
  "Egyetem"        @TEXT@,
  "Főcím"          @TEXT@,
  "Naptári félév"  @TEXT@,
  "Szervező"       @TEXT@,
  "Kódszám"        @TEXT@,
  "Nap/Óra"        @TEXT@,
  "Vizsga"         @TEXT@,
  "Kezdete"        @TEXT@,
  "Pont"           @TEXT@
);
CREATE INDEX DOREZ_DATA_SZURESMIND ON DOREZ_DATA ("SzűrésMind");

CREATE TABLE DOREZ_KAPCS (
  ID        INTEGER,
  SZVIZSGA  @TEXT@    -- PUPHA_SZAKVKODOK.LEIRAS
);
CREATE INDEX DOREZ_KAPCS_ID ON DOREZ_KAPCS (ID);
CREATE INDEX DOREZ_KAPCS_SZVIZSGA ON DOREZ_KAPCS (SZVIZSGA);

-- -------------------------------------------------------------- adverts ----

CREATE TABLE DICT_REKLAM (
  tipus       @TEXT@,   -- "ATC", "BNO", "IDENT"
  value_list  @TEXT@,   -- key prefixes separated by "#"
  url         @TEXT@    -- page under html/banner/
);
CREATE INDEX DICT_REKLAM_TIPUS ON DICT_REKLAM (tipus);

-- ---------------------------------------------------- about the file ----

CREATE TABLE DB_INFO (
  NAME   @TEXT@ NOT NULL PRIMARY KEY,
  VALUE  @TEXT@
);

-- The name search keys of the packs and the ingredients (GY_GYOGYSZER_KERESO,
-- DICT_QMTHATOKOD_KERESO), their trigram indexes and the triggers that keep
-- them in step: defined once in src/core/drugsearchkeys.cpp, which the Jet
-- import uses as well; every reader of this file puts them in place of the
-- line below (withDrugSearchKeys()). It stays after the tables it keys.
@DRUG_SEARCH_KEYS@
