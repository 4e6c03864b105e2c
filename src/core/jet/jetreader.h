#pragma once
// The Jet reader: a Jet (Access) file copied into SQLite through the Jet
// library (libmdb). A library of its own, linked only by the helper program
// that the isolated import runs (core/jetimport.h) and by the tests, so that
// no other program loads the Jet library and its runtime.
#include "core/jetimport.h"

namespace tavrex {

// Writes every user table of the Jet file, with its rows and indexes, into a
// new SQLite file. The data go to a temporary name beside sqlitePath that is
// renamed only when complete; on failure nothing is left at sqlitePath.
// Text columns are declared TEXT COLLATE JETNOCASE, dates are stored as
// 'yyyy-MM-dd hh:mm:ss' text, NULL and '' stay apart.
// A damaged file fails: rows beyond the table's count, more columns than Jet
// allows, or the library's complaints about unreadable pages.
JetImportResult importJetDatabase(const QString &mdbPath, const QString &sqlitePath,
                                  const JetImportProgress &progress = {},
                                  const JetImportHeartbeat &heartbeat = {});

// In the helper process: a Jet library that repeats its complaints without
// end ends the process at once, with the reason on standard error.
void endProcessOnEndlessComplaints(bool on);

} // namespace tavrex
