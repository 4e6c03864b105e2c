#pragma once
// Program-wide folders: where the program lives and where it keeps its work files.
#include <QString>
#include <QStringList>

#include <optional>

namespace tavrex {

// Folder of the running program, always with a trailing '/'. Every relative
// program file name ("res/", "html/", "data/", "reports/") is appended to it.
QString programDir();
// Overrides the program folder (tests, and the command-line tool's --program-dir).
void setProgramDir(const QString &dir);

// True when the running user may write into the program folder. A system
// install (the program folder belongs to root and the package manager) is
// not: the files the program writes beside itself then go to the user's
// folders (writableProgramDir()).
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
    Data,     // reference files under data/, update work files, packages
};
// The folder, with a trailing '/', that takes the files of this kind the
// program writes beside itself: programDir() when it is writable, else the
// user's configuration folder (settings) or data folder (everything else).
QString writableProgramDir(ProgramFileKind kind);

// The folders the reference files (data/qmt*.mdb) are looked for in:
// programDir() + "data/", then userDataDir() + "data/" (the files an update
// brought to a system install).
QStringList dataFolders();

// Per-user work folder: AppData + "Tavrex/TEMP/", created (with its parents) on
// every call; creation errors are ignored.
QString tempDir();
// tempDir() + "Diary/". It is made at start (the first call, or
// ensureDiaryDir()); a folder deleted while the program runs stays deleted,
// and the diary lines written meanwhile are lost. Creation errors are ignored.
QString diaryDir();
void ensureDiaryDir();

// Appends a trailing '/' unless the text already ends with '/' or '\\'.
QString withTrailingSlash(const QString &path);

} // namespace tavrex
