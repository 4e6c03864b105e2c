/*
 * Gives the HTML pieces the knowledge pages are built from: fixed page start and end, a header,
 * link items, article items, text blocks and a PDF wrapper page, plus helpers that fill their
 * placeholders through fillPlaceholders(). The raw templates keep their "#name#" marks. The *Html
 * helpers fill every mark except "#imageLocator#", which picture() writes into the picture path
 * and which stays in the result. Link targets and titles are escaped before they go in. Subtitles,
 * inserts and article text go in as they are, so callers pass them as ready markup.
 */
#include "diagnoses/knowledgetemplates.h"

#include "core/pagetemplate.h"

#include <QHash>

namespace tavrex::knowledgetemplates {

QString pageStart()
{
    // Sets the body margins twice, once as old body attributes and once as a CSS margin. The
    // "dotted" class gives each link row its dotted underline, and the "nav" class takes the
    // underline off links.
    return QStringLiteral("<html><head><meta charset=\"utf-8\">\n"
                          "<style type=\"text/css\">\n"
                          "td.dotted { border-bottom: 2px dotted #CCCCCC; }\n"
                          "a.nav { text-decoration: none; }\n"
                          "</style></head>\n"
                          "<body topmargin=\"25\" leftmargin=\"20\" rightmargin=\"20\" "
                          "style=\"margin: 25px 20px 20px 20px\">\n");
}

QString pageEnd()
{
    return QStringLiteral("\n</body></html>\n");
}

QString header()
{
    return QStringLiteral("<table width=\"100%\" cellpadding=\"0\" border=\"0\"><tr>"
                          "<td width=\"100%\" background=\"#imageLocator#/cellBk.png\">"
                          "&nbsp;&nbsp;&nbsp;<font face=\"Trebuchet MS\" size=\"4\" color=\"#4A4A4A\"><b>#1#</b></font><br>"
                          "&nbsp;&nbsp;&nbsp;&nbsp;<font face=\"Arial\" size=\"2\" color=\"#4A4A4A\">#2#</font>"
                          "</td></tr></table><br>\n");
}

QString linkItem()
{
    return QStringLiteral("<table width=\"100%\"><tr><td class=\"dotted\">&nbsp;&nbsp;<img src=\"#picture#\">&nbsp;&nbsp;"
                          "<a class=\"nav\" href=\"#link#\"><font face=\"Trebuchet MS\" size=\"3\" color=\"#4A4A4A\">"
                          "<b> #title#</b></font></a><br>"
                          "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</td></tr></table>\n");
}

QString articleItem()
{
    // The key "insert" in articleItemHtml fills "#INSERT#" because names are matched without
    // regard to case. The insert follows the item's table, not inside it.
    return linkItem() + QStringLiteral("<font size=\"2\">#INSERT#</font>\n");
}

QString articleBlock()
{
    return QStringLiteral("<table width=\"100%\"><tr><td class=\"dotted\">&nbsp;&nbsp;&nbsp;&nbsp;#article#"
                          "</td></tr></table>\n");
}

QString pdfPage()
{
    return QStringLiteral("<html><head><meta charset=\"utf-8\"></head>\n"
                          "<body style=\"margin: 15px\" topmargin=\"15\" leftmargin=\"15\">\n"
                          "<div id=\"pdf\"><object width=\"100%\" height=\"95%\" type=\"application/pdf\" "
                          "id=\"pdf_content\" data=\"#filename#?#zoom=85&scrollbar=0&toolbar=0&navpanes=0\" "
                          "style=\"width: 100%; height: 95vh\">"
                          "A PDF megjelenítő szoftver nincs telepítve.</object></div>\n"
                          "</body></html>\n");
}

QString picture(const QString &name)
{
    // For example, picture("book") gives "#imageLocator#/book.png".
    return QStringLiteral("#imageLocator#/") + name + QStringLiteral(".png");
}

QString headerHtml(const QString &title, const QString &subtitle)
{
    // Title and subtitle are not escaped here, so the caller must give them as markup.
    return fillPlaceholders(header(), {{QStringLiteral("1"), title}, {QStringLiteral("2"), subtitle}});
}

QString linkItemHtml(const QString &pictureName, const QString &link, const QString &title)
{
    // The picture path comes from picture(), so "#imageLocator#" stays in the filled item.
    return fillPlaceholders(linkItem(), {{QStringLiteral("picture"), picture(pictureName)},
                                         {QStringLiteral("link"), htmlEscaped(link)},
                                         {QStringLiteral("title"), htmlEscaped(title)}});
}

QString articleItemHtml(const QString &pictureName, const QString &link, const QString &title, const QString &insert)
{
    // Only link and title are escaped. The insert is kept as markup so excerpts can carry their
    // own formatting.
    return fillPlaceholders(articleItem(), {{QStringLiteral("picture"), picture(pictureName)},
                                            {QStringLiteral("link"), htmlEscaped(link)},
                                            {QStringLiteral("title"), htmlEscaped(title)},
                                            {QStringLiteral("insert"), insert}});
}

QString articleBlockHtml(const QString &article)
{
    // The article text goes in unescaped.
    return fillPlaceholders(articleBlock(), {{QStringLiteral("article"), article}});
}

} // namespace tavrex::knowledgetemplates
