#pragma once
// Program-wide folders: where the program lives and where it keeps its work files.
#include <QString>

namespace tavrex {

// Folder of the running program, always with a trailing '/'. Every relative
// program file name ("res/", "html/", "data/", "reports/") is appended to it.
QString programDir();
// Overrides the program folder (tests, and the command-line tool's --program-dir).
void setProgramDir(const QString &dir);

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
