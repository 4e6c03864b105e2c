#pragma once
// The cell hints of the drug grid and the medical-aid grid.
#include "drugs/druggridrules.h"

namespace tavrex {

// How long a cell hint stays up.
inline constexpr int drugHintDisplayMs = 60000;

// The hint of a cell: field name of the column, cell text v and the row.
// Line breaks are written as the hints have always been written (carriage
// returns, some followed by a line feed); the window shows each as a break.
QString drugCellHint(const QString &fieldName, const QString &v, const DrugRowValues &row,
                     const DrugGridDictionaries &dicts, const PrescribingRightFn &right,
                     const ConditionsTextFn &conditionsText);

// The shortage hint of a HIANYCIKK text ("" when it has fewer than four parts).
QString shortageHint(const QString &v);
// The subsidy hint of an EU90 or EU100 cell for a prescribing right.
QString subsidyHint(bool eu100, int right, const QString &conditionsText);

// A hint's line breaks as the tooltip shows them ('\n').
QString hintForDisplay(const QString &hint);

} // namespace tavrex
