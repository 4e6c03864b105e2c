#pragma once
// Wiring of the program update and the usage statistics: the update run as
// the shut-down step, the application's active time, and the drug window's
// typed texts, tiles and grid clicks feeding the statistics.
namespace tavrex {

class TfrmGy;

void wireUpdate();

// The drug window's statistics: every text its search is given (the
// search's recordDrugSearch hook), the uses of its tiles (a grid cell that
// stands for a tile counts when it runs the tile's action), and the SPC
// views of the drug grid with their TTT code.
void attachDrugWindowStatistics(TfrmGy &window);

} // namespace tavrex
