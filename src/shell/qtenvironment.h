#pragma once
// Process set-up that must happen before QApplication exists.

namespace tavrex {

// Prepares Qt for the browser views: shared GL contexts, and the Chromium
// sandbox switched off when running as root (it refuses to start otherwise).
void prepareQtEnvironment();

// Qt's own texts (file dialogs, Yes/No boxes, standard buttons) in
// Hungarian whatever the system locale, from the translations Qt ships (and
// the browser engine's, where there are any). Needs the application; false
// when Qt's catalogue is not installed.
bool loadHungarianTranslations();

} // namespace tavrex
