#pragma once
// The welcome page of the settings page: html/orvos_intro.htm of the program
// folder with the program's and the database's version filled in.
#include <QString>

namespace tavrex {

// The program version the welcome page names ("#SV#").
QString programVersionDate();

// Fills "#SV#" with programVersionDate() and "#DV#" with databaseVersion
// (any letter case) in programDir() + "html/orvos_intro.htm" and writes it
// as tempDir() + "userIntro.htm". Returns that path, or "" when the template
// does not exist or the page cannot be written. Never throws.
QString composeUserIntroPage(const QString &databaseVersion);

} // namespace tavrex
