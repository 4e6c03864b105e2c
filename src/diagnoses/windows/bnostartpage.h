#pragma once
// The diagnosis window's start page: html/bno.htm of the program folder made
// to work from the work folder and fitted to the page area's height.
#include <QString>

namespace tavrex {

// Writes tempDir() + "bnoStart.htm" and returns its path; "" when the
// template cannot be read or the page cannot be written (the diary tells).
QString writeBnoStartPage(int clientHeight);

} // namespace tavrex
