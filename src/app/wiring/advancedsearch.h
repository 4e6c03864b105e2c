#pragma once

namespace tavrex {

// The advanced search: the drug window's tile actAdvancedSearch opens the
// morphology search panel. With a data editor mode switched on, the panel
// carries the editors' buttons, the picture check page's forms change the
// drug table, and the reviews open new SPC viewer windows with their panels.
void wireAdvancedSearch();

} // namespace tavrex
