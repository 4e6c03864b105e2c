// A practice's patient-traffic log and its full TAJ register report, made up
// against a reference database: the sample files beside the program, and a
// year of a busy practice for the benchmarks.
#pragma once

#include <QString>
#include <QtGlobal>

namespace tavrex::sampledb {

struct PatientLogOptions {
    QString database;     // the reference database whose TTT codes are prescribed
    QString collation;    // its text collation (from the schema)
    QString logPath;      // the log to write
    QString registerPath; // the register to write ("" for none)
    int patients = 50000;
    int prescriptions = 250000; // prescription lines in all
    quint64 seed = 20261201;
};

// Writes the files (Windows-1250, CR LF). Throws GeneratorError.
void writePatientLog(const PatientLogOptions &options);

} // namespace tavrex::sampledb
