#pragma once

namespace tavrex {

// Connects the drug window's hand-overs that reach the main window: the
// diagnosis page shown before the diagnosis window is asked (tile
// "Kapcsolódó diagnózisok"), and the patient-log analysis of the interaction
// list's "Betegforgalmi napló vizsgálata" button. The drug window wires its
// own tiles, grid hooks, panels and the SHOWSPC link when it is made; the
// SPC viewer, legislation, diagnosis and usage statistics set their entries
// in drugHandOvers() and usagestats.h when they are wired.
void wireDetailPages();

} // namespace tavrex
