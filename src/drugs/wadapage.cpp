/*
 * Builds the doping page from a doping text. splitWadaText cuts the text at '|'. description then
 * looks each part up in DICT_WADA, with id 0 for the category and id 1 for a sub-category. html
 * fills the template, adds one block per sub-category found and ends with the prohibited-list
 * link, and write saves the result as wada.htm. Only the category's description goes through
 * descriptionMarkup, so its line breaks close the bold first line; sub-category texts are only
 * escaped.
 */
#include "drugs/wadapage.h"

#include "core/appdirs.h"
#include "core/database.h"
#include "core/datamodule.h"
#include "core/diary.h"
#include "core/jetsql.h"
#include "core/pagetemplate.h"
#include "drugs/detailtemplates.h"

#include <QCoreApplication>
#include <QUrl>

namespace tavrex {

namespace {

// Every line break of the description ends the bold first line.
QString descriptionMarkup(const QString &text)
{
    // Escaping comes first, so the "<br /></b>" markup added below is not itself escaped.
    QString t = htmlEscaped(text);
    // "\r\n" is folded to "\r" before lone "\n" is, so a Windows break gives one page break and
    // not two; for example "A\r\nB" becomes "A<br /></b>B".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    t.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    t.replace(QLatin1Char('\r'), QStringLiteral("<br /></b>"));
    return t;
}

} // namespace

WadaParts splitWadaText(const QString &wadaText)
{
    // split keeps empty parts, and value() gives "" past the end. So "X" yields category "X" with
    // empty sub-categories, "X||Y" yields sub1 "" and sub2 "Y", and any parts after the third are
    // dropped.
    const QStringList parts = wadaText.split(QLatin1Char('|'));
    WadaParts p;
    p.category = parts.value(0);
    p.sub1 = parts.value(1);
    p.sub2 = parts.value(2);
    return p;
}

QString WadaPage::caption()
{
    return QCoreApplication::translate("DrugDetailPages", "WADA figyelmeztetési szint leírása.");
}

QString WadaPage::prohibitedListUrl(const QString &category)
{
    // The category is percent-encoded to form the anchor; an empty category leaves the address
    // ending in '#'.
    return QStringLiteral("file://") + programDir() + QStringLiteral("html/WADA_tiltolista2011.htm#")
           + QString::fromLatin1(QUrl::toPercentEncoding(category));
}

QString WadaPage::description(int id, const QString &code, bool *found) const
{
    *found = false;
    // The page's own connection when one was given, the shared one otherwise.
    Query q(m_db ? m_db : sharedConnection());
    // The id is a plain number, while the code goes in through quotedStr.
    if (!q.open(QStringLiteral("select DESC from DICT_WADA where ID = ") + QString::number(id)
                + QStringLiteral(" AND TIP = ") + quotedStr(code))) {
        // A failed open goes to the diary, and the caller gets "" with found still false.
        writeDiaryError(QStringLiteral("showWadaInfo"), q.lastError());
        return {};
    }
    // No row gives "" with found false, so html leaves that sub-category out.
    if (q.eof())
        return {};
    *found = true;
    return q.asString(QStringLiteral("DESC"));
}

QString WadaPage::html(const QString &wadaText) const
{
    const WadaParts parts = splitWadaText(wadaText);
    bool found = false;
    // An empty category skips the lookup, and a missing or failed lookup still fills "kat" with an
    // empty description, so the page is built either way.
    const QString category = parts.category.isEmpty() ? QString() : description(0, parts.category, &found);
    QString page = fillPlaceholders(detailtemplates::wadaTemplate(),
                                    {{QStringLiteral("kat"), descriptionMarkup(category)}});
    // Each non-empty sub-category whose row exists adds one block, made by replacing "##" in a
    // fresh copy of the block; description resets found on every call.
    for (const QString &sub : {parts.sub1, parts.sub2}) {
        if (sub.isEmpty())
            continue;
        const QString text = description(1, sub, &found);
        if (found)
            page += QLatin1Char('\n')
                    + QString(detailtemplates::wadaSubCategoryBlock()).replace(QStringLiteral("##"), htmlEscaped(text));
    }
    // The file address is escaped because it sits inside an href attribute.
    page += QStringLiteral("\n<br><p align=\"center\"><br><a href = \"") + htmlEscaped(prohibitedListUrl(parts.category))
            + QStringLiteral("\">")
            + QCoreApplication::translate("DrugDetailPages",
                                          "A Nemzetközi Antidopping Ügynökség (WADA) tiltólistájának megtekintése.")
            + QStringLiteral("</a></p></body></html>");
    return applyImageLocator(page);
}

QString WadaPage::write(const QString &wadaText) const
{
    const QString path = writePage(QStringLiteral("wada.htm"), html(wadaText));
    // An empty path from writePage means the file was not written; the diary gets the error and ""
    // goes back, so showWadaPage opens no viewer.
    if (path.isEmpty())
        writeDiaryError(QStringLiteral("showWadaInfo"), QStringLiteral("wada.htm cannot be written"));
    return path;
}

} // namespace tavrex
