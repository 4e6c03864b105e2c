/*
 * Routes the page viewer's print hook to the print window's page printing.
 */
#include "app/wiring/printing.h"

#include "shell/frmbrowser.h"
#include "shell/frmprint.h"

namespace tavrex {

void wirePrinting()
{
    TfrmBrowser::printHook() = [](const QString &htmlFile) { TfrmPrint::printPage(htmlFile); };
}

} // namespace tavrex
