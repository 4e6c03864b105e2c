#pragma once
// Files that hold patient data (TAJ numbers, names, birth dates): written
// readable by their owner only, and the ones in the work folder removed when
// the program ends.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tavrex {

// Names of the analysis' files in the work folder.
namespace patientfiles {
inline const char *const reportPage = "b300result.htm";
inline const char *const mergedPage = "b300nevvel.htm";
inline const char *const workFile = "b300Work.txt";
} // namespace patientfiles

// Writes the bytes to path with owner-only permissions (replacing the file).
// False with *error on failure.
bool writePatientFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// The work-folder paths of the report, the merged report and the work file.
QStringList patientWorkFiles();
// Removes them (the program's exit, and its start after a crash).
void removePatientWorkFiles();

} // namespace tavrex
