#pragma once

namespace tavrex {

// Printing of composed pages: the page viewer's "Nyomtat" button prints the
// page it shows through the print window.
void wirePrinting();

} // namespace tavrex
