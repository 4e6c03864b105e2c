/*
 * Builds a throwaway program folder by symlinking four subfolders of the built program into a
 * temporary folder, then makes it the program folder until destruction restores the previous one.
 */
#include "support/programfolder.h"

#include "core/appdirs.h"

#include <QFile>

namespace tavrex::test {

ProgramFolder::ProgramFolder() : previous_(programDir())
{
    valid_ = folder_.isValid();
    // Once a step fails, && skips the remaining links, and valid_ stays false.
    for (const char *sub : {"data", "res", "html", "reports"})
        valid_ = valid_ && QFile::link(QStringLiteral(TAVREX_BIN_DIR "/") + QLatin1String(sub), folder_.filePath(QLatin1String(sub)));
    // Set even when the folder is invalid; the trailing '/' is part of the stored path.
    setProgramDir(folder_.path() + QLatin1Char('/'));
}

ProgramFolder::~ProgramFolder()
{
    setProgramDir(previous_);
}

} // namespace tavrex::test
