#pragma once
// The drug window in the main window: its panel pnlGy lives in the page
// "pnlGyogyszer", a change of the current pack reselects the shared banner's
// adverts, and the tile "Gyógyszerek" brings them back.
#include <QString>

namespace tavrex {

class Query;
class TfrmGy;

// Record change of the drug window: with the pack grid visible, the adverts
// of the pack's ATC_QMT, or when none, of its QMT_ID; with the medical-aid
// grid, the adverts of the aid's QMT_ID. False when nothing was selected
// (no main window, no row, no advert).
bool drugRecordChanged(TfrmGy &window, int row);

// Registers the drug window's factory for the main window's first page.
void registerDrugWindow();

} // namespace tavrex
