#pragma once

namespace tavrex {

// The legislation window: the local-link command LAW (the page of a law
// entry), the drug window's "Jogszabályok" tile and subsidy cells (the laws
// of the current pack), and the hand-over of a product of an entry page to
// the drug window's search.
void wireLegislation();

} // namespace tavrex
