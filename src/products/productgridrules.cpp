/*
 * Defines how the product grid looks and behaves, on top of the drug grid's rules. A private table
 * ties four fields to an icon and a product page. pageColumn looks a field up in it without regard
 * to case, and both paintProductCell and productPageOfColumn rely on it, so the icon columns and
 * the clickable columns are the same four. mEtk builds the column format string, and
 * productCellHint narrows drugCellHint for this grid.
 */
#include "products/productgridrules.h"

#include "drugs/druggridhints.h"

#include <QStringList>

namespace tavrex {

namespace {

struct PageColumn {
    const char *field;
    GridIcon icon;
    ProductPages::Kind page;
};

// Adding a row here makes that column draw an icon instead of its text and makes a click on it
// open the given page.
const PageColumn pageColumns[] = {
    {"SZ", GridIcon::Pipa, ProductPages::Effects},
    {"TT", GridIcon::Ot, ProductPages::Composition},
    {"REND_FI", GridIcon::IntX, ProductPages::Contraindications},
    {"DDD", GridIcon::Int4, ProductPages::Interactions},
};

const PageColumn *pageColumn(const QString &fieldName)
{
    // A linear scan that ignores case; a field not in the table gives nullptr.
    for (const PageColumn &c : pageColumns)
        if (fieldName.compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

} // namespace

QString mEtk()
{
    static const struct {
        const char *field;
        int width;
        const char *title;
    } lines[] = {
        {"GY_NEV", 20, "Gyári név"},
        {"GYFORMA", 9, "Forma"},
        {"HATONEV", 14, "Fő összetevő(k)"},
        {"OGYI_TKSZ", 14, "OÉTI engedélyszám"},
        {"ADAGOLAS", 14, "Adagolás"},
        {"FORGALMAZO_NEVE", 20, "Forgalmazó neve"},
        {"TT", 6, "Összetétel"},
        {"SZ", 6, "Hatás"},
        {"REND_FI", 6, "Ellenjavallat"},
        {"DDD", 6, "Kölcsönhatás"},
    };
    QStringList out;
    for (const auto &l : lines)
        out << QString::fromUtf8(l.field) + QLatin1Char('\t') + QString::number(l.width) + QLatin1Char('\t')
                   + QString::fromUtf8(l.title) + QStringLiteral("\tF\t0\t0");
    // The lines are joined with newlines, with no trailing newline.
    return out.join(QLatin1Char('\n'));
}

CellDrawing paintProductCell(const QString &fieldName, const QString &v)
{
    CellDrawing d;
    d.background = Qt::white;
    // Page columns get their icon, centred, and the cell text v is ignored; other columns show v
    // as it is.
    if (const PageColumn *c = pageColumn(fieldName)) {
        d.icon = c->icon;
        d.centred = true;
    } else {
        d.text = v;
    }
    return d;
}

std::optional<ProductPages::Kind> productPageOfColumn(const QString &fieldName)
{
    if (const PageColumn *c = pageColumn(fieldName))
        return c->page;
    return std::nullopt;
}

QString productCellHint(const QString &fieldName, const QString &v, const DrugRowValues &row,
                        const DrugGridDictionaries &dicts, const PrescribingRightFn &right,
                        const ConditionsTextFn &conditionsText)
{
    // The machine-use column gets no hint, and the name column's hint is its own value, before the
    // general drug rules apply.
    switch (drugColumnOf(fieldName)) {
    case DrugColumn::GepekFigy:
        return {};
    case DrugColumn::GyNev:
        return v;
    default:
        break;
    }
    // HATONEV is matched by name because the column switch above does not single it out.
    if (fieldName.compare(QLatin1String("HATONEV"), Qt::CaseInsensitive) == 0)
        return v;
    return drugCellHint(fieldName, v, row, dicts, right, conditionsText);
}

} // namespace tavrex
