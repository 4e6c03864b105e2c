#pragma once
// The drug window in the main window: its panel pnlGy lives in the page
// "pnlGyogyszer", a change of the current pack reselects the shared banner's
// adverts, and the tile "Gyógyszerek" brings them back.
#include <QString>

namespace tavrex {

class Query;
class TfrmGy;

// Registers the drug window's factory for the main window's first page.
// The window it makes: the current pack's adverts follow the pack grid's
// record (DrugGrids::selectAdvertsForCurrentRow), the web-search link opens
// the page viewer, and PREFETCH warms the database cache.
void registerDrugWindow();

// The drug window docked into the running main window (nullptr before the
// main window made it, and after it is gone).
TfrmGy *dockedDrugWindow();

// Makes the doctor of a stamp number the current one (their specialties
// from the database) and repaints the docked drug grid's eligibility icons.
// The start button and every later change of the stamp number call it.
void setCurrentDoctor(const QString &stampNumber);

// The address the web-search link of the no-match panel opens for a box text.
QString webSearchAddress(const QString &boxText);

} // namespace tavrex
