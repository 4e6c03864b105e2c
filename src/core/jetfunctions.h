#pragma once
// The Jet functions and the text collation on an SQLite connection.
//
// One source for two users: the program's database layer (Database::open)
// and the loadable extension `tavrexjet` that sqlite3, Python or a database
// browser loads to read the program's files. The extension build compiles
// this file against SQLite's extension interface (see core/sqliteapi.h).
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
#include <QByteArrayView>
#include <QString>

struct sqlite3;

namespace tavrex {

// Installs the Jet functions, like() and the JETNOCASE collation on a
// connection. Returns false when SQLite refused one of them.
bool registerJetFunctions(sqlite3 *db);

// Compares two texts as JETNOCASE does (<0, 0, >0).
int jetCompare(const QString &a, const QString &b);
// Jet LIKE: '%' any run, '_' one character, case folded.
bool jetLike(const QString &pattern, const QString &text);
// The same two over UTF-8 texts as SQLite holds them (no conversion).
int jetCompareUtf8(QByteArrayView a, QByteArrayView b);
bool jetLikeUtf8(QByteArrayView pattern, QByteArrayView text);

// The text as like() compares it (what jet_fold() gives in SQL).
QString jetFold(const QString &text);
// A GLOB pattern that matches jetFold(t) exactly when the Jet LIKE pattern
// (without ESCAPE) matches t: the pattern folded, '%' -> '*', '_' -> '?',
// the GLOB special characters * ? [ bracketed. SQLite's GLOB runs inside
// SQLite, without a call into the layer per row, so a search over stored
// folded keys is several times faster than like() over the raw text.
QString jetLikeAsGlob(const QString &pattern);

} // namespace tavrex
