#pragma once
// Process set-up that must happen before QApplication exists.

namespace tavrex {

// Prepares Qt for the browser views: shared GL contexts, and the Chromium
// sandbox switched off when running as root (it refuses to start otherwise).
void prepareQtEnvironment();

} // namespace tavrex
