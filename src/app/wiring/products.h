#pragma once
// The product catalogue in the running program: its panel in the main
// window's "Termékek" page, the current product's ATC adverts in the shared
// banner (also when the page is chosen), the web search of a name the
// catalogue does not know in the page viewer, and the typed texts in the
// usage statistics.
namespace tavrex {

class TfrmProducts;

// Registers the catalogue's factory for the page "pnlProducts".
void wireProducts();

// The catalogue docked into the running main window (nullptr while none is).
TfrmProducts *dockedProductsWindow();

} // namespace tavrex
