#pragma once
// Where the files the program writes beside itself go. A writable program
// folder (the build tree, a copied folder, the Windows layout) keeps them
// beside the program. A system install, whose program folder belongs to root
// and the package manager, never writes there: the settings file goes to the
// user's configuration folder, reference files and update work files to the
// user's data folder.
#include <QString>
#include <QStringList>

#include <optional>

namespace tavrex {

// True when the running user may write into the program folder.
bool programDirWritable();
// Overrides the answer (tests: root may write everywhere); nullopt asks the
// file system again.
void setProgramDirWritable(std::optional<bool> writable);

// The user's configuration folder, $XDG_CONFIG_HOME/Tavrex/ (~/.config/Tavrex/).
QString userConfigDir();
// The user's data folder, $XDG_DATA_HOME/Tavrex/ (~/.local/share/Tavrex/).
QString userDataDir();

// What a file the program writes beside itself holds.
enum class ProgramFileKind {
    Settings, // TavrexUpdate.ini
    Data,     // reference files under data/, update work files and packages, other work files
};
// The folder, with a trailing '/', that takes the files of this kind the
// program writes beside itself: programDir() when it is writable, else
// userConfigDir() (settings) or userDataDir() (everything else).
QString writableProgramDir(ProgramFileKind kind);

// The folders the reference files (data/qmt*.mdb) are looked for in:
// programDir() + "data/", then userDataDir() + "data/" (the files an update
// brought to a system install).
QStringList dataFolders();

} // namespace tavrex
