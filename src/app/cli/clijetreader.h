#pragma once
// The Jet reader's side of tavrex-cli: the tool links no Jet library, so
// `import-jet --in-process` hands the work to the reader program beside it.
#include <QString>

namespace tavrex {

// Replaces this process by the Jet reader (tavrex-jetreader import-jet
// --in-process FILE OUT): same process, same output, same exit status.
// Returns only when the reader cannot be started, after printing why.
int becomeJetReader(const QString &mdbPath, const QString &sqlitePath);

} // namespace tavrex
