/*
 * Builds the choice lists and SQL filter of the morphology search. The shape, colour and ATC main
 * group lists each start with a "<Mindegy>" item at index 0. A shape or colour index k above 0
 * therefore maps to item k - 1 of shapeItems or colourItems, while a group index k maps to entry k
 * of atcMainGroups, whose first entry is itself the "any" one. morphologyConditions turns the
 * chosen indexes into AND clauses. morphologyStatement joins them to the DrugSearch head and order
 * clause, or returns an empty text when nothing is chosen.
 */
#include "drugs/morphology.h"

#include "core/jetsql.h"
#include "core/morphologywords.h"
#include "drugs/drugsearch.h"

#include <QCoreApplication>

namespace tavrex {

namespace {

QString any()
{
    // Translated in the "TfrmGy" context, the same context morphGroupList uses for the group
    // names.
    return QCoreApplication::translate("TfrmGy", "<Mindegy>");
}

} // namespace

const QList<AtcMainGroup> &atcMainGroups()
{
    // The "NONE" entry only fills index 0; morphologyConditions starts groups at index 1, so
    // "NONE" never reaches a statement.
    static const QList<AtcMainGroup> groups = {
        {QStringLiteral("<Mindegy>"), QStringLiteral("NONE")},
        {QStringLiteral("TÁPCSATORNA ÉS ANYAGCSERE"), QStringLiteral("A")},
        {QStringLiteral("VÉR ÉS VÉRKÉPZŐSZERVEK"), QStringLiteral("B")},
        {QStringLiteral("CARDIOVASCULARIS RENDSZER"), QStringLiteral("C")},
        {QStringLiteral("BŐRGYÓGYÁSZATI KÉSZÍTMÉNYEK"), QStringLiteral("D")},
        {QStringLiteral("UROGENITALIS RENDSZER ÉS NEMI HORMONOK"), QStringLiteral("G")},
        {QStringLiteral("SYSTEMÁS HORMONKÉSZÍTMÉNYEK, A NEMI HORMONOK ÉS INSULIN KIVÉTELÉVEL"), QStringLiteral("H")},
        {QStringLiteral("SYSTEMÁS FERTŐZÉSELLENES SZEREK"), QStringLiteral("J")},
        {QStringLiteral("DAGANATELLENES SZEREK ÉS IMMUNMODULATOROK"), QStringLiteral("L")},
        {QStringLiteral("VÁZ- ÉS IZOMRENDSZER"), QStringLiteral("M")},
        {QStringLiteral("IDEGRENDSZER"), QStringLiteral("N")},
        {QStringLiteral("PARAZITAELLENES KÉSZÍTMÉNYEK, FÉREGŰZŐK ÉS REPELLENSEK"), QStringLiteral("P")},
        {QStringLiteral("LÉGZŐRENDSZER"), QStringLiteral("R")},
        {QStringLiteral("ÉRZÉKSZERVEK"), QStringLiteral("S")},
        {QStringLiteral("EGYÉB TERÁPIÁS CSOPORTOK"), QStringLiteral("V")},
    };
    return groups;
}

QStringList morphShapeList()
{
    return QStringList{any()} + shapeItems();
}

QStringList morphColourList()
{
    return QStringList{any()} + colourItems();
}

QStringList morphGroupList()
{
    QStringList out;
    for (const AtcMainGroup &g : atcMainGroups())
        out << (g.letter == QLatin1String("NONE") ? any() : QCoreApplication::translate("TfrmGy", g.name.toUtf8().constData()));
    return out;
}

QString morphologyConditions(int shapeIndex, int colourIndex, int groupIndex)
{
    QString m;
    // Index 0 or an index past the list adds nothing. For example, shape index 2 uses shapeWord of
    // shapeItems().at(1).
    if (shapeIndex > 0 && shapeIndex <= shapeItems().size())
        m += QStringLiteral(" AND FORMA = ") + quotedStr(shapeWord(shapeItems().at(shapeIndex - 1)));
    if (colourIndex > 0 && colourIndex <= colourItems().size())
        m += QStringLiteral(" AND SZIN like ")
             + quotedStr(QLatin1Char('%') + colourWord(colourItems().at(colourIndex - 1)) + QLatin1Char('%'));
    // For example, group index 3 is "C", which gives the condition ATC_QMT like 'C%'.
    if (groupIndex > 0 && groupIndex < atcMainGroups().size())
        m += QStringLiteral(" AND g.ATC_QMT like ") + quotedStr(atcMainGroups().at(groupIndex).letter + QLatin1Char('%'));
    return m;
}

QString morphologyStatement(int shapeIndex, int colourIndex, int groupIndex)
{
    const QString m = morphologyConditions(shapeIndex, colourIndex, groupIndex);
    // With no choice made, the caller gets an empty statement rather than an unfiltered search.
    if (m.isEmpty())
        return {};
    return DrugSearch::headStatement() + m + DrugSearch::orderClause();
}

} // namespace tavrex
