#pragma once
// Templates of the drug window's own pages (doping and herb interactions).
// "#imageLocator#" stands for the page pictures' folder.
#include <QString>

namespace tavrex::detailtemplates {

// Page start: the style of the dotted cells and the body margins.
QString pageStart();
// A full-width title table on the header background: title in bold
// ("Trebuchet MS" 4), line below it ("Arial" 2), both #4A4A4A.
QString titleTable(const QString &title, const QString &line);
// The doping page up to the category description "#KAT#".
QString wadaTemplate();
// The block of one doping sub-category; "##" stands for its description.
QString wadaSubCategoryBlock();
// The herb page's start; "#GY_NEV#" stands for the pack name.
QString herbTemplate();
// The header of one herb: "#1#" the severity sentence, "#2#" who interacts with what.
QString herbSectionHeader();
// The text of one herb: "#article#".
QString herbArticle();

} // namespace tavrex::detailtemplates
