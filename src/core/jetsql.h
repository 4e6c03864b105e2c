#pragma once
// Jet SQL on SQLite: the statement translator and the Jet functions.
//
// The windows write their statements in the Jet dialect of the reference
// database. translateJetSql() turns one statement into SQLite's dialect:
//
//   "text"                         -> 'text'            (Jet string literal)
//   #2014-03-01#, #3/1/2014 10:00# -> '2014-03-01', '2014-03-01 10:00:00'
//   a & b & c                      -> jet_concat(a, b, c)  (Null counts as empty
//                                     text; Null only when every operand is)
//   True / False                   -> 1 / 0
//   SELECT [DISTINCT] TOP n ...    -> SELECT [DISTINCT] ... LIMIT n  (no ORDER BY)
//   SELECT TOP n ... ORDER BY k    -> ... ORDER BY k LIMIT (rows ranked <= n):
//                                     the rows tied with the n-th come too
//   SELECT TOP n PERCENT ...       -> the rounded-up share of the rows, ties too
//   'text' as a result column      -> 'text' COLLATE JETNOCASE (DISTINCT,
//                                     UNION and GROUP BY ignore its case)
//   SELECT ... INTO t FROM ...     -> CREATE TEMP TABLE t AS SELECT ... FROM ...
//   DROP TABLE t                   -> DROP TABLE IF EXISTS temp.t
//   T.* AS alias                   -> T.*
//   ... ORDER BY x.a UNION ...     -> ... UNION ... ORDER BY a  (moved to the end)
//   DISTINCTROW                    -> DISTINCT
//   Left(s,n)  Right(s,n)          -> jet_left(s,n)  jet_right(s,n)
//   Mid(s,i[,n])                   -> substr(s,i[,n])
//   InStr([start,]s,t)             -> jet_instr(...)  (case-insensitive)
//   UCase LCase Len Nz Val IIf Trim LTrim RTrim (and the $ forms) are SQLite
//   functions registered by registerJetFunctions() or built in.
//   A trailing ';' is dropped; [bracketed] names pass unchanged.
//
// SELECT ... INTO makes a TEMP table and DROP TABLE drops only TEMP tables:
// the scratch tables of the windows live with the connection, shadow a
// table of the same name in the file, and never change the reference file.
// Dropping a scratch table that does not exist is no error.
//
// Text semantics. Jet compares text without regard to case, accented letters
// included. registerJetFunctions() therefore installs on a connection:
//   - like(pattern, text[, escape]): '%' and '_' wildcards, case folded for
//     every letter (so 'ÁRVÍZ' LIKE '%árvíz%' holds);
//   - the collation JETNOCASE (also registered as JETTEXT): equal when the
//     case-folded texts are equal (accents still count: 'a' <> 'á'); it
//     sorts by the letters without accents first, so 'ábra' sorts between
//     'abc' and 'acél';
//   - ucase/lcase upper- and lower-casing every letter; ucase follows
//     upperText() (one character for one: ß and µ stay as they are);
//   - jet_fold(text): the text as like() compares it, every character
//     case-folded (stored search keys, see jetLikeAsGlob()).
// '=', '<>', IN, DISTINCT, GROUP BY and ORDER BY use the collation of the
// column, so the schema must declare every text column as
//       TEXT COLLATE JETNOCASE
// (indexes on such a column inherit it, and '=' lookups use them; a
// comparison of two columns uses the left one's collation). A
// database with that schema must be written through a connection on which
// registerJetFunctions() has run (Database does it on open), because SQLite
// needs the collation to build and use those indexes. The Jet importer
// declares its text columns so, and a scratch table made by SELECT ... INTO
// gets it back on its non-numeric columns.
//
// Literals: user text enters a statement only through quotedStr(). (The
// connection then binds the text literals after WHERE as values, so that
// statements differing only in a key share one prepared form.)
#include <QString>

struct sqlite3;

namespace tavrex {

// 'text' with inner single quotes doubled.
QString quotedStr(const QString &text);

// The SQLite form of one Jet statement. The result of every distinct text is
// kept, so translating a repeated statement costs one hash lookup.
QString translateJetSql(const QString &jetSql);

// Installs the Jet functions, like() and the JETNOCASE collation on a
// connection. Returns false when SQLite refused one of them.
bool registerJetFunctions(sqlite3 *db);

// Compares two texts as JETNOCASE does (<0, 0, >0).
int jetCompare(const QString &a, const QString &b);
// Jet LIKE: '%' any run, '_' one character, case folded.
bool jetLike(const QString &pattern, const QString &text);

// The text as like() compares it (what jet_fold() gives in SQL).
QString jetFold(const QString &text);
// A GLOB pattern that matches jetFold(t) exactly when the Jet LIKE pattern
// (without ESCAPE) matches t: the pattern folded, '%' -> '*', '_' -> '?',
// the GLOB special characters * ? [ bracketed. SQLite's GLOB runs inside
// SQLite, without a call into the layer per row, so a search over stored
// folded keys is several times faster than like() over the raw text.
QString jetLikeAsGlob(const QString &pattern);

} // namespace tavrex
