/*
 * Builds the welcome page: when the program folder holds the template, PageTemplate fills its "SV"
 * field with programVersionDate() and its "DV" field with the database version and saves it as
 * userIntro.htm, returning what save gives; a missing template returns an empty text.
 */
#include "core/userintro.h"

#include "core/appdirs.h"
#include "core/pagetemplate.h"

#include <QFileInfo>

namespace tavrex {

QString programVersionDate()
{
    return QStringLiteral("2024.04.01");
}

QString composeUserIntroPage(const QString &databaseVersion)
{
    const QString source = programDir() + QStringLiteral("html/orvos_intro.htm");
    if (!QFileInfo(source).isFile())
        return {};
    // The versions are plain text in the page.
    return PageTemplate::fromFile(source)
        .set(QStringLiteral("SV"), programVersionDate())
        .set(QStringLiteral("DV"), databaseVersion)
        .save(QStringLiteral("userIntro.htm"));
}

} // namespace tavrex
