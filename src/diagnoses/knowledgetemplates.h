#pragma once
// The HTML fragments the knowledge pages are made of. "#imageLocator#"
// stands for the page pictures' folder; the other placeholders are filled
// with fillPlaceholders() (names without regard to case).
#include <QString>

namespace tavrex::knowledgetemplates {

// Style of the dotted cells and the body margins.
QString pageStart();
QString pageEnd();
// "#1#" title, "#2#" subtitle, on the header background.
QString header();
// "#picture#", "#link#", "#title#": a link to one page.
QString linkItem();
// A link item followed by "#INSERT#" in small type.
QString articleItem();
// "#article#": a text block.
QString articleBlock();
// "#filename#": a page that embeds a PDF document.
QString pdfPage();

// A picture of the page pictures' folder: "#imageLocator#/" + name + ".png".
QString picture(const QString &name);
// A header filled in (title and subtitle are markup).
QString headerHtml(const QString &title, const QString &subtitle);
// A link item filled in; title is plain text (escaped here).
QString linkItemHtml(const QString &pictureName, const QString &link, const QString &title);
// An article item filled in; title plain text, insert markup.
QString articleItemHtml(const QString &pictureName, const QString &link, const QString &title,
                        const QString &insert);
// An article block filled in with markup.
QString articleBlockHtml(const QString &article);

} // namespace tavrex::knowledgetemplates
