#pragma once
// The drug name search keys of the reference database: the table
// GY_GYOGYSZER_KERESO holds for every pack (GY_GYOGYSZER row)
//   jet_fold(UCase(GY_NEV)) + line feed + jet_fold(UCase(HATONEV)),
// the two texts exactly as the search's "UCase(...) like" compares them. The
// drug search narrows its name clause to the packs whose key matches the
// clause's pattern as a GLOB (see jetLikeAsGlob() in core/jetsql.h), which
// SQLite evaluates without calling into the layer, and then applies the
// clause itself to those few. Triggers keep the keys in step with every
// change of a pack (they need the layer's functions, which every connection
// of the program registers).
//
// These definitions are the only ones: the schema file of the sample
// databases (tools/sampledb/schema.sql) names them by the line
// drugSearchKeysMarker, which its readers replace by drugSearchKeysScript(),
// and the Jet import adds them to every imported file that has the packs.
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
    Skipped,  // no GY_GYOGYSZER (QMT_ID, GY_NEV, HATONEV), or the keys exist
    Created,  // table, triggers and one key per pack
    Failed,   // nothing left behind; *error tells why
};

// Adds the key table and its triggers to a database whose GY_GYOGYSZER table
// has the columns QMT_ID, GY_NEV and HATONEV, and fills it. The keys are made
// only when QMT_ID is a key of the packs (no null, no two equal); otherwise,
// and on any failure, the database is left as it was. The layer's functions
// (registerJetFunctions()) must be on db. Runs inside the caller's
// transaction when there is one.
DrugSearchKeysStep addDrugSearchKeys(sqlite3 *db, QString *error = nullptr);

} // namespace tavrex
