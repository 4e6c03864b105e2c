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
// Text semantics (like, the collation, the case functions): core/jetfunctions.h.
//
// Literals: user text enters a statement only through quotedStr(). (The
// connection then binds the text literals after WHERE as values, so that
// statements differing only in a key share one prepared form.)
#include "core/jetfunctions.h"

#include <QString>

namespace tavrex {

// 'text' with inner single quotes doubled.
QString quotedStr(const QString &text);

// The SQLite form of one Jet statement. The result of every distinct text is
// kept, so translating a repeated statement costs one hash lookup.
QString translateJetSql(const QString &jetSql);

} // namespace tavrex
