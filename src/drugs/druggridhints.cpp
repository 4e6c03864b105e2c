/*
 * Turns a drug-grid cell's field name and value into its hover text. drugColumnOf picks the rule,
 * and each rule uses the value itself, a dictionary from DrugGridDictionaries, other fields of the
 * row, or the prescribing-right and conditions callbacks. Hints use CRLF or bare CR line breaks;
 * hintForDisplay turns both into plain newlines.
 */
#include "drugs/druggridhints.h"

#include "core/textutil.h"

#include <QCoreApplication>
#include <QStringList>

namespace tavrex {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("DrugGrid", text);
}

// Line break shared by the shortage hint and the price note.
const QString crlf = QStringLiteral("\r\n");

} // namespace

QString shortageHint(const QString &v)
{
    QStringList parts = v.split(QLatin1Char('|'));
    // The list ends with a separator: one empty part after it is dropped,
    // no more ("a|b|c||" keeps its four parts).
    if (!parts.isEmpty() && parts.constLast().isEmpty())
        parts.removeLast();
    // Fewer than four parts gives no hint. Each of the first four parts appears only when it is
    // not blank, and any later parts are ignored. Example: "a||c|d|" splits into five parts and
    // drops the empty last one, leaving lines for a, c and d.
    if (parts.size() <= 3)
        return {};
    QString hint;
    if (!parts.at(0).trimmed().isEmpty())
        hint += tr("A termékhiány kezdete: ") + parts.at(0) + crlf;
    if (!parts.at(1).trimmed().isEmpty())
        hint += tr("A termékhiány várható vége: ") + parts.at(1) + crlf;
    if (!parts.at(2).trimmed().isEmpty())
        hint += tr("oka: ") + parts.at(2) + crlf;
    // The last line has no trailing CRLF.
    if (!parts.at(3).trimmed().isEmpty())
        hint += tr("Helyettesítése: ") + parts.at(3);
    return hint;
}

QString subsidyHint(bool eu100, int right, const QString &conditionsText)
{
    const QString kind = eu100 ? tr("Eü. rend") : tr("Eü. térítésköteles");
    QString hint;
    // Right 0 means not allowed, 1 means allowed on the conditions, and any other value means
    // allowed. drugCellHint passes 0 when no right callback is given.
    if (right == 0)
        hint = tr("Szakvizsgái alapján Ön NEM írhatja fel ezt a készítményt ");
    else if (right == 1)
        hint = tr("Szakvizsgái alapján Ön AZ ALÁBBI FELTÉTELEK MELLETT írhatja fel ezt a készítményt ");
    else
        hint = tr("Szakvizsgái alapján Ön felírhatja ezt a készítményt ");
    // The sentence is followed by three CRs, then the conditions heading, then two CRs and the
    // conditions text.
    hint += kind + tr(" támogatással.") + QStringLiteral("\r\r\r") + tr(" ----- A Készítmény ") + kind
        + tr(" támogatással az alábbi feltételekkel írható: -----") + QStringLiteral("\r\r") + conditionsText;
    return hint;
}

QString drugCellHint(const QString &fieldName, const QString &v, const DrugRowValues &row,
                     const DrugGridDictionaries &dicts, const PrescribingRightFn &right,
                     const ConditionsTextFn &conditionsText)
{
    // An empty cell value never has a hint, whatever the column.
    if (v.isEmpty())
        return {};
    const DrugColumn column = drugColumnOf(fieldName);
    switch (column) {
    case DrugColumn::Lact:
    case DrugColumn::Sach:
    case DrugColumn::Glut:
    case DrugColumn::Benz:
    case DrugColumn::Gluk:
        // Excipient cells show their own value as the hint.
        return v;
    case DrugColumn::InterakcioMax:
        return dicts.levelNames.text(v);
    case DrugColumn::RendFi: {
        // Codes are trimmed and upper-cased before matching; an unknown code is returned in that
        // normalized form.
        const QString V = trimUpper(v);
        if (V == QLatin1String("VN"))
            return tr("Vény nélküli");
        if (V == QLatin1String("I"))
            return tr("Intézményi");
        if (V == QLatin1String("J"))
            return tr("Járóbeteg ellátásban");
        if (V == QLatin1String("V"))
            return tr("Vényre");
        if (V == QLatin1String("SZ"))
            return tr("Szakorvos rendelheti");
        return V;
    }
    case DrugColumn::TerhMax:
        return dicts.pregnancyWarnings.text(v);
    case DrugColumn::SzoptMax:
        return dicts.breastFeedingWarnings.text(v);
    case DrugColumn::GepekFigy:
        return dicts.machineWarnings.text(v);
    case DrugColumn::Wada: {
        // Only the part before the first '|' is looked up; a value with no bar is looked up whole.
        const qsizetype bar = v.indexOf(QLatin1Char('|'));
        return dicts.dopingCategories.text(bar >= 0 ? QStringView(v).left(bar) : QStringView(v));
    }
    case DrugColumn::Hianycikk:
        return shortageHint(v);
    case DrugColumn::Statusz:
        // A value starting with '#' gets the controlled page's caption; any other status value
        // gets no hint.
        return v.startsWith(QLatin1Char('#')) ? controlledPageCaption() : QString();
    case DrugColumn::Eu90:
    case DrugColumn::Eu100: {
        const bool eu100 = column == DrugColumn::Eu100;
        // EU90 and EU100 read their own conditions field of the row. The right callback gets the
        // field untrimmed, while the text callback gets it trimmed and is skipped when unset.
        const QString conditions = row.value(eu100 ? RowField::Eu100Conditions : RowField::Eu90Conditions);
        const int r = right ? right(conditions) : 0;
        return subsidyHint(eu100, r, conditionsText ? conditionsText(conditions.trimmed()) : QString());
    }
    case DrugColumn::Fogyarb:
    case DrugColumn::ArAlt:
    case DrugColumn::ArEu90:
        // The price note appears only when TbtamFi is exactly "0NT"; other rows get no price hint.
        if (row.value(RowField::TbtamFi) == QLatin1String("0NT"))
            return tr("A nem támogatott készítmények árai tájékoztató jellegűek.") + crlf
                + tr("Érdeklődjőn a gyógyszertárban!");
        return {};
    default:
        return {};
    }
}

QString hintForDisplay(const QString &hint)
{
    QString s = hint;
    // CRLF is replaced first so it becomes one newline rather than two; lone CRs follow. Example:
    // "a\r\nb\r\rc" becomes "a\nb\n\nc".
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

} // namespace tavrex
