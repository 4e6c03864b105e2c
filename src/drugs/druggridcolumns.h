#pragma once
// The column lists of the drug grid and of the medical-aid grid, and the
// columns whose cells the drug window paints itself.
#include <QString>

namespace tavrex {

// Format string of the drug grid (qmtGrid1).
QString mGvQmt();
// Format string of the medical-aid grid (qmtGyseGrid).
QString mGyse();

// The columns with a rule of their own; everything else is Other.
enum class DrugColumn : unsigned char {
    Other,
    AddInterakcio,
    GyNev,
    RendFi,
    Statusz,
    Hianycikk,
    IntHerbs,
    InterakcioMax,
    TerhMax,
    SzoptMax,
    Wada,
    Forgalomban,
    Fogyarb,
    ArAlt,
    ArEu90,
    Eu90,
    Eu100,
    Ub,
    Hm,
    Kgy,
    Kk,
    GepekFigy,
    Lact,
    Sach,
    Benz,
    Glut,
    Gluk,
};

// The column of a field name, compared without regard to case.
DrugColumn drugColumnOf(const QString &fieldName);

inline bool isPriceColumn(DrugColumn c)
{
    return c == DrugColumn::Fogyarb || c == DrugColumn::ArAlt || c == DrugColumn::ArEu90;
}
inline bool isExcipientColumn(DrugColumn c)
{
    return c == DrugColumn::Lact || c == DrugColumn::Sach || c == DrugColumn::Benz || c == DrugColumn::Glut
        || c == DrugColumn::Gluk;
}

} // namespace tavrex
