-- Schema of the optional local SPC database (data/Alkel_htm_AlkID.mdb, SQLite).
-- A separate file from the reference database, with the same text rules:
-- @TEXT@ becomes TEXT COLLATE <collation>, the collation named on the line below.
--
-- @collation JETNOCASE

CREATE TABLE AlkEl_htm_AlkID (
  AlkEl_FI   @TEXT@,   -- = GY_GYOGYSZER.ALK_ID of the reference database
  AlkBekKod  @TEXT@,   -- chapter code; "STYLE" = style block, "99" never shown
  AlkHtml    @TEXT@
);
CREATE INDEX AlkEl_htm_AlkID_KEY ON AlkEl_htm_AlkID (AlkEl_FI, AlkBekKod);

CREATE TABLE AlkBek (
  AlkBekKod   @TEXT@ PRIMARY KEY,
  AlkBekNev   @TEXT@,
  AlkBekSort  INTEGER
);
