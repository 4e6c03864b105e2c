#pragma once
// The name search keys of the reference database. Two tables are searched
// by any part of a name: the packs (GY_GYOGYSZER, by GY_NEV and HATONEV) and
// the ingredients (DICT_QMTHATOKOD, by QMTHATNEV). For each, the key table
// <table>_KERESO holds per row, under the row's id,
//   jet_fold(UCase(first column)) [+ line feed + jet_fold(UCase(next))...],
// the texts exactly as the searches' "UCase(...) like" compares them, and the
// trigram index <table>_KERESO_FTS over those keys answers
// "KERESO glob '*...*'" from the index instead of reading every key. The
// drug search narrows its name clauses to the rows whose key matches the
// clause's pattern as a GLOB (see jetLikeAsGlob() in core/jetsql.h) and then
// applies the clause itself to those few. Triggers keep the keys and the
// index in step with every change of a row (they need the layer's
// functions, which every connection of the program registers).
//
// These definitions are the only ones: the schema file of the sample
// databases (tools/sampledb/schema.sql) names them by the line
// drugSearchKeysMarker, which its readers replace by drugSearchKeysScript(),
// and the Jet import adds them to every imported file that has the tables.
// Files made before the trigram index existed have the pack key table alone
// (QMT_ID, KERESO); the search reads it as it is.
#include <QString>
#include <QStringList>

struct sqlite3;

namespace tavrex {

// The line of the schema file that stands for drugSearchKeysScript().
inline constexpr char drugSearchKeysMarker[] = "@DRUG_SEARCH_KEYS@";

// The statements (no trailing ';') that create the key table and its
// triggers, text columns declared as textType (e.g. "TEXT COLLATE JETNOCASE").
QStringList drugSearchKeyStatements(const QString &textType);

// The same statements as schema file text: each ends with ';', text columns
// are the token @TEXT@.
QString drugSearchKeysScript();

// Replaces drugSearchKeysMarker in a schema text by drugSearchKeysScript().
QString withDrugSearchKeys(QString schemaText);

enum class DrugSearchKeysStep {
    Skipped,  // neither source table with its columns, or the keys exist
    Created,  // tables, index, triggers and one key per row
    Failed,   // a source could not have keys: nothing of it left behind; *error tells why
};

// Adds the key tables, their indexes and triggers for every source table
// that has its columns and no keys yet, and fills them. A source gets keys
// only when its id is a key of its table (no null, no two equal); otherwise,
// and on any failure, that source is left as it was (Failed, *error tells
// why) and the other keeps its keys. The layer's functions
// (registerJetFunctions()) must be on db. Runs inside the caller's
// transaction when there is one.
DrugSearchKeysStep addDrugSearchKeys(sqlite3 *db, QString *error = nullptr);

} // namespace tavrex
