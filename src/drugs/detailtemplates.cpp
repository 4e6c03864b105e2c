/*
 * Builds the HTML templates of the drug window's doping and herb-interaction pages as plain
 * strings with placeholders such as #imageLocator#, #KAT#, #GY_NEV#, #1#, #2# and #article#. Each
 * full page template is the interaction pages' page start, then a title table, then its own
 * markup. The per-item blocks (doping sub-category, herb header, herb article) come without a page
 * start.
 */
#include "drugs/detailtemplates.h"

#include "clinical/interactionreport.h"

#include <QCoreApplication>

namespace tavrex::detailtemplates {

namespace {

// Translates in the "DrugDetailPages" context, so the visible titles can be translated while the
// markup around them stays fixed.
QString tr(const char *text)
{
    return QCoreApplication::translate("DrugDetailPages", text);
}

} // namespace

QString pageStart()
{
    // The same page start as the interaction pages.
    return interactiontemplates::pageStart();
}

// title and line are inserted as they are, without HTML escaping, so callers may pass markup such
// as the <B> in herbTemplate's line.
QString titleTable(const QString &title, const QString &line)
{
    // "callSpacing" is written as the pages have always carried it.
    return QStringLiteral("<table width=\"100%\" callSpacing=\"0\" cellPadding=\"0\" border=\"0\"><tr>"
                          "<td width=\"100%\" background=\"#imageLocator#/cellBk.png\">"
                          "&nbsp;&nbsp;&nbsp;<b><font face=\"Trebuchet MS\" size=\"4\" color=\"#4A4A4A\">")
           + title
           + QStringLiteral("</font></b><br>&nbsp;&nbsp;&nbsp;&nbsp;"
                            "<font face=\"Arial\" size=\"2\" color=\"#4A4A4A\">")
           + line + QStringLiteral("</font></td></tr></table>\n");
}

QString wadaTemplate()
{
    // #KAT# is left in the bold cell beside the logo, separated from it by a 7% spacer cell.
    return pageStart()
           + titleTable(tr("Doppingszernek minősülő termék"),
                        tr("A termék szerepel a Nemzetközi Antidopping Ügynökség (WADA) tiltólistáján."))
           + QStringLiteral("<br>\n<table border=\"0\"><tr>"
                            "<td align=\"center\"><img src=\"#imageLocator#/wadaLogo.png\"></td>"
                            "<td width=\"7%\">&nbsp;</td>"
                            "<td align=\"center\"><b><font face=\"Trebuchet MS\" size=\"4\" color=\"#4A4A4A\">"
                            "#KAT#</font></b></td></tr></table>\n<br><br>");
}

QString wadaSubCategoryBlock()
{
    // "##" is the only variable part; the block begins with two line breaks so consecutive
    // sub-categories stay apart.
    return QStringLiteral("<br /><br /> <font face=\"Trebuchet MS\" size=\"3\" color=\"#4A4A4A\">## <br /></font>");
}

QString herbTemplate()
{
    return pageStart()
           + titleTable(tr("Gyógyszerek kölcsönhatásai gyógytermékekkel és ételekkel"),
                        tr("A <B>#GY_NEV#</B> kölcsönhatásba lép az alábbi gyógytermékekkel, ételekkel:"))
           + QStringLiteral("<br><br />\n");
}

QString herbSectionHeader()
{
    // Reuses the title table with #1# as the title and #2# as the line, so each herb header looks
    // like the page title, followed by one line break.
    return titleTable(QStringLiteral("#1#"), QStringLiteral("#2#")) + QStringLiteral("<br>\n");
}

QString herbArticle()
{
    // The "dotted" class is styled by the page start; #article# is indented by four non-breaking
    // spaces.
    return QStringLiteral("<table width=\"100%\"><tr><td class=\"dotted\">&nbsp;&nbsp;&nbsp;&nbsp;#article#"
                          "<br></font></td></tr></table>\n");
}

} // namespace tavrex::detailtemplates
