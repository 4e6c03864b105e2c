#pragma once

namespace tavrex {

// The SPC viewer: the drug window's SPC tile (actShowSpc) and the grids'
// double click, the pregnancy, breast-feeding and machine cells
// (showSpcSection) and the local link SHOWSPC open new viewer windows.
void wireSpc();

} // namespace tavrex
