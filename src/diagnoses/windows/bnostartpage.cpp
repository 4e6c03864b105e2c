/*
 * Writes the diagnosis window's start page from the program folder's html/bno.htm.
 * composeStartPage() gets the html/ folder, so the template's references resolve from the work
 * folder, and gets the page area's height.
 */
#include "diagnoses/windows/bnostartpage.h"

#include "core/appdirs.h"
#include "core/diary.h"
#include "core/pagetemplate.h"
#include "drugs/gystartpage.h"

namespace tavrex {

QString writeBnoStartPage(int clientHeight)
{
    const QString templateText = readTemplateFile(programDir() + QStringLiteral("html/bno.htm"));
    // An empty template counts as unreadable, so no page is written.
    if (templateText.isEmpty()) {
        writeDiary(QStringLiteral("error.frmBno.showStartPage > html/bno.htm cannot be read"));
        return {};
    }
    // A page of its own name: the drug window's start page is gy.htm.
    const QString path = writePage(QStringLiteral("bnoStart.htm"),
                                   composeStartPage(templateText, programDir() + QStringLiteral("html/"), clientHeight));
    // The path is still returned empty on a write failure, so the caller navigates nowhere.
    if (path.isEmpty())
        writeDiary(QStringLiteral("error.frmBno.showStartPage > bnoStart.htm cannot be written"));
    return path;
}

} // namespace tavrex
