/*
 * Builds the four HTML detail pages of a product from database statements and writes each one to
 * the same work file. build fills the page head from pageTemplate with the product name, the title
 * and styleBlock. content then runs the statement chosen by kind and turns the ordered rows into
 * nested lists, grouping consecutive rows that share a key. The Page record carries the row count
 * and any statement error back to build. build adds a no-information line for an empty result,
 * logs errors under the matching show name and returns the written path. The Effects page refills
 * a work table before its query.
 */
#include "products/productpages.h"

#include "core/database.h"
#include "core/datamodule.h"
#include "core/diary.h"
#include "core/pagetemplate.h"
#include "core/textutil.h"
#include "drugs/detailtemplates.h"
#include "products/productstatements.h"

#include <QCoreApplication>

namespace tavrex {

namespace {

// A local translator for this free code, using the "ProductPages" context.
QString tr(const char *text)
{
    return QCoreApplication::translate("ProductPages", text);
}

// The html passed in must already be escaped. The class picks one of the icon styles defined in
// styleBlock.
QString item(const char *cssClass, const QString &html)
{
    return QStringLiteral("<li class=\"") + QLatin1String(cssClass) + QStringLiteral("\">") + html
           + QStringLiteral("</li>");
}

QString placeOf(ProductPages::Kind kind)
{
    // The array is indexed by Kind's numeric value, so its order must follow the enum, from
    // Composition at 0 to Effects at 3.
    static const char *const places[] = {"showComposition", "showContraindications", "showInteractions",
                                         "showEffects"};
    return QString::fromLatin1(places[kind]);
}

QString text(const Query &q, int row, int column)
{
    return q.value(row, column).toString();
}

} // namespace

QString ProductPages::title(Kind kind)
{
    // Effects falls out of the switch to the final return, which also covers any value outside the
    // enum.
    switch (kind) {
    case Composition:
        return tr("Összetevők");
    case Contraindications:
        return tr("Ellenjavallatok");
    case Interactions:
        return tr("Kölcsönhatások");
    case Effects:
        break;
    }
    return tr("Hatóanyagok hatásai adott indikációban");
}

QString ProductPages::caption(Kind kind)
{
    // The interaction page's caption has always been spelt this way.
    return kind == Interactions ? tr("Kolcsönhatások") : title(kind);
}

QString ProductPages::pageTemplate()
{
    QString start = detailtemplates::pageStart();
    // The style block follows the page's own style.
    start.replace(QStringLiteral("</style></head>"), QStringLiteral("</style></head><head>#STYLE#</head>"));
    // The head keeps the #GYNEV#, #CIM# and image placeholders for build to fill in.
    return start
           + QStringLiteral("<table width=\"100%\" callSpacing=\"0\" cellPadding=\"0\" border=\"0\"><tr>"
                            "<td width=\"100%\" background=\"#imageLocator#/cellBk.png\">"
                            "<img src=\"#imagelocator#/vitamin.png\" style=\"background: transparent\" "
                            "align=\"absmiddle\">&nbsp;&nbsp;<b><font face=\"Trebuchet MS\" size=\"4\" "
                            "color=\"#4A4A4A\">#GYNEV#</font></b><br>&nbsp;&nbsp;&nbsp;&nbsp;"
                            "<font face=\"Arial\" size=\"2\" color=\"#4A4A4A\">#CIM#</font></td></tr></table>\n"
                            "</br>\n");
}

QString ProductPages::styleBlock()
{
    return QStringLiteral(
        "<style>ul {list-style-type: none;padding: 0px;margin: 0px;}\n"
        ".hato {background-image: url(#imagelocator#/molecule16.bmp);background-repeat: no-repeat;"
        "background-position: 10px 5px;padding-left: 28px;}\n"
        ".hatas {background-image: url(#imagelocator#/pipa.bmp);background-repeat: no-repeat;"
        "background-position: 10px 5px;padding-left: 26px;}\n"
        ".ind {background-image: url(#imagelocator#/indication.bmp);background-repeat: no-repeat;"
        "background-position: 0px 5px;padding-left: 14px;}\n"
        ".veszely {background-image: url(#imagelocator#/warning.bmp);background-repeat: no-repeat;"
        "background-position: 0px 0px;padding-left: 24px;}\n"
        ".kolcson {background-image: url(#imagelocator#/warning.bmp);background-repeat: no-repeat;"
        "background-position: 10px 0px;padding-left: 34px;}\n"
        "</style>");
}

QString ProductPages::indicationHeader()
{
    return QStringLiteral("<table width=\"100%\" callSpacing=\"0\" cellPadding=\"0\" border=\"0\"><tr>"
                          "<td width=\"100%\" background=\"#imageLocator#/cellBk.png\" class=\"ind\">"
                          "&nbsp;&nbsp;&nbsp;<b><font face=\"Trebuchet MS\" size=\"3\" color=\"#4A4A4A\">#IND#"
                          "</font></b><br></td></tr></table>\n");
}

QString ProductPages::content(Kind kind, const QString &id, Page *page)
{
    // An explicitly set database is used first; otherwise the shared connection is used, so a
    // default-constructed ProductPages works without setup.
    Database *db = m_db ? m_db : sharedConnection();
    Query q(db);
    QString sql;
    switch (kind) {
    case Composition:
        sql = productstatements::composition(id);
        break;
    case Contraindications:
        sql = productstatements::contraindications(id);
        break;
    case Interactions:
        sql = productstatements::interactions(id);
        break;
    case Effects:
        // The work table of the previous effects page goes first; that there
        // was none is no error.
        q.execute(productstatements::dropEffectsTable());
        // If the work table cannot be filled, the query is never run: the error goes back in page
        // and the body stays empty.
        if (!q.execute(productstatements::fillEffectsTable(id))) {
            page->error = q.lastError();
            return {};
        }
        sql = productstatements::effects(id);
        break;
    }
    // Any statement failure leaves rows at 0 and sets an error, and build then skips the
    // no-information line.
    if (!q.open(sql)) {
        page->error = q.lastError();
        return {};
    }
    const int n = q.recordCount();
    page->rows = n;
    QString html;
    // e escapes a cell for HTML, while comparisons use the raw text.
    const auto e = [&q](int row, int column) { return htmlEscaped(text(q, row, column)); };
    switch (kind) {
    case Composition:
        for (int r = 0; r < n; ++r) {
            // Composition keeps only the first of consecutive rows with the same column 0, each in
            // its own list. For example, rows (A, x), (A, y), (B, z) give two items: "A x" and "B
            // z".
            if (r > 0 && text(q, r, 0) == text(q, r - 1, 0))
                continue;
            if (r > 0)
                html += QStringLiteral("</ul>");
            html += QStringLiteral("<ul>") + item("hato", e(r, 0) + QLatin1Char(' ') + e(r, 1));
        }
        if (n > 0)
            html += QStringLiteral("</ul>");
        break;
    case Contraindications:
        for (int r = 0; r < n; ++r) {
            // Contraindications group by column 1. A new value closes the previous two-level list
            // and opens a warning item with an inner list, and each row adds its column 2 to that
            // list. For example, W1/a, W1/b, W2/c gives W1 {a, b} and W2 {c}.
            if (r == 0 || text(q, r, 1) != text(q, r - 1, 1)) {
                if (r > 0)
                    html += QStringLiteral("</ul></ul>");
                html += QStringLiteral("<ul>") + item("veszely", e(r, 1)) + QStringLiteral("<ul>");
            }
            html += item("hato", e(r, 2));
        }
        if (n > 0)
            html += QStringLiteral("</ul></ul>");
        break;
    case Interactions: {
        // A group opens when the row's product differs from the first column
        // of the row that opened the previous group.
        QString opener;
        for (int r = 0; r < n; ++r) {
            if (r == 0 || text(q, r, 4) != opener) {
                if (r > 0)
                    html += QStringLiteral("</ul></ul>");
                opener = text(q, r, 0);
                // The icon file name comes from the integer in column 3, so 2 gives intLevel2.png.
                // The heading joins columns 0 and 1 with an escaped two-way arrow.
                html += QStringLiteral("<ul><li><img src=\"#imagelocator#/intLevel")
                        + QString::number(q.value(r, 3).toLongLong())
                        + QStringLiteral(".png\" width=\"24\" height=\"24\" align=\"absmiddle\"> ") + e(r, 0)
                        + QStringLiteral(" &lt;-&gt; ") + e(r, 1) + QStringLiteral("</li><ul>");
            }
            // Each row of the group adds its column 2 as one interaction item.
            html += item("kolcson", e(r, 2) + QStringLiteral("<BR>"));
        }
        if (n > 0)
            html += QStringLiteral("</ul></ul>");
        break;
    }
    case Effects: {
        QString group;
        QString component;
        for (int r = 0; r < n; ++r) {
            // Effects nest three levels deep: column 1 starts an indication header, column 2
            // starts a component list under it, and each row adds its column 4 as an effect.
            if (r == 0 || text(q, r, 1) != group) {
                if (r > 0)
                    html += QStringLiteral("</ul></ul>");
                group = text(q, r, 1);
                html += fillPlaceholders(indicationHeader(), {{QStringLiteral("ind"), e(r, 1)}});
                // Clearing the component forces a new component list after each header, and it
                // also keeps the next step from closing lists a second time.
                component.clear();
            }
            if (text(q, r, 2) != component) {
                if (!component.isEmpty())
                    html += QStringLiteral("</ul></ul>");
                component = text(q, r, 2);
                html += QStringLiteral("<ul>") + item("hato", e(r, 2) + QLatin1Char(' ') + e(r, 3))
                        + QStringLiteral("<ul>");
            }
            html += item("hatas", e(r, 4));
        }
        // The last open pair of lists is closed only when there were rows.
        if (n > 0)
            html += QStringLiteral("</ul></ul>");
        break;
    }
    }
    return html;
}

ProductPages::Page ProductPages::build(Kind kind, const QString &productId, const QString &productName)
{
    Page page;
    page.caption = caption(kind);
    const QString head = fillPlaceholders(pageTemplate(), {{QStringLiteral("gynev"), htmlEscaped(productName)},
                                                           {QStringLiteral("cim"), htmlEscaped(title(kind))},
                                                           {QStringLiteral("style"), styleBlock()}});
    // The id is trimmed before the statements receive it.
    const QString body = content(kind, productId.trimmed(), &page);
    QString html = head + body;
    // The no-information line is added only when the statement succeeded and returned no rows.
    if (page.error.isEmpty() && page.rows == 0)
        html += QStringLiteral("<br><p><b><center>") + tr("Nincs információ") + QStringLiteral("</center></b></p>");
    html += QStringLiteral("</body></html>");
    // A failed statement leaves the page with its title alone.
    if (!page.error.isEmpty())
        writeDiaryError(placeOf(kind), page.error);
    // Every kind writes etk.htm, so each build replaces the previous page. Image placeholders are
    // resolved just before writing.
    page.path = writePage(QStringLiteral("etk.htm"), applyImageLocator(html));
    return page;
}

} // namespace tavrex
