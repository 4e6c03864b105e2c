#pragma once
// The product grid: its column list, the drawing of its cells on the drug
// grid's painter, its hints (the drug grid's rules without the machine-use
// warning, plus the name and component columns) and the page a click opens.
#include "drugs/druggridrules.h"
#include "products/productpages.h"

#include <optional>

namespace tavrex {

// Format string of the product grid.
QString mEtk();

// The cell of a product grid column (field name) with cell text v: white,
// the four page columns with their icon and no text, every other its text.
CellDrawing paintProductCell(const QString &fieldName, const QString &v);

// The page a click on a column opens: SZ effects, TT composition, REND_FI
// contraindications, DDD interactions.
std::optional<ProductPages::Kind> productPageOfColumn(const QString &fieldName);

// The hint of a product grid cell.
QString productCellHint(const QString &fieldName, const QString &v, const DrugRowValues &row,
                        const DrugGridDictionaries &dicts, const PrescribingRightFn &right,
                        const ConditionsTextFn &conditionsText);

} // namespace tavrex
