#pragma once
// The drug window's start page: the file html/gy.htm of the program folder,
// made to work from the work folder and fitted to the height of the page area.
#include <QString>

namespace tavrex {

// Height of the spacer rows for a page area of the given client height:
// (height - 150) / 2, rounded toward zero; never below 0.
int startPageSpacerHeight(int clientHeight);

// The start page text: every "./" or ".\" (not part of "../") becomes
// htmlDir, and every height attribute with the quoted value 50px gets the
// spacer height instead (startPageSpacerHeight(clientHeight) + "px").
QString composeStartPage(const QString &templateText, const QString &htmlDir, int clientHeight);

// Reads programDir() + "html/gy.htm", composes it for clientHeight, replaces
// tempDir() + "gy.htm" with it and returns that path; "" when the template
// cannot be read or the page cannot be written.
QString writeStartPage(int clientHeight);

} // namespace tavrex
