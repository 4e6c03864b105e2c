/*
 * Builds the tab-separated column format strings of the drug grid and the medical-aid grid from
 * two fixed tables. It also maps field names to the DrugColumn values that get their own rules.
 * Each table row becomes one line, and the lines are joined with newlines in table order.
 */
#include "drugs/druggridcolumns.h"

#include <QStringList>

namespace tavrex {

namespace {

// One grid column: the database field, its width, its header title and an optional group header
// shared by neighbouring columns.
struct ColumnLine {
    const char *field;
    int width;
    const char *title;
    const char *group;
};

QString formatOf(const ColumnLine *lines, int count)
{
    QStringList out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const ColumnLine &l = lines[i];
        // Each line is the field, width and title, then the fixed fields F, 0 and 0, all separated
        // by tabs. Example: the KGY row gives "KGY\t3\tKGY\tF\t0\t0\tJogcímek".
        QString line = QString::fromUtf8(l.field) + QLatin1Char('\t') + QString::number(l.width) + QLatin1Char('\t')
            + QString::fromUtf8(l.title) + QStringLiteral("\tF\t0\t0");
        // The group is appended only when it is non-empty, so ungrouped columns have six fields
        // and grouped ones seven.
        if (l.group && *l.group)
            line += QLatin1Char('\t') + QString::fromUtf8(l.group);
        out << line;
    }
    return out.join(QLatin1Char('\n'));
}

// Table order is line order in mGvQmt's string. ADD_INTERAKCIO has width 0 and, unlike the other
// ungrouped columns, a group title.
const ColumnLine drugLines[] = {
    {"ADD_INTERAKCIO", 0, "  interakcióvizsgálathoz", "      Hozzáadás"},
    {"GY_NEV", 15, "Gyári név", ""},
    {"GY_KISZ", 3, "Kiszerelés", ""},
    {"HATONEV", 6, "Hatóanyag", ""},
    {"REND_FI", 2, "Rendelhetőség", ""},
    {"STATUSZ", 2, "Ellenőrzött", ""},
    {"KGY", 3, "KGY", "Jogcímek"},
    {"UB", 3, "ÜB", "Jogcímek"},
    {"HM", 3, "HM", "Jogcímek"},
    {"EU90", 3, "Tér. köt", "Jogcímek"},
    {"EU100", 3, "Eü. rend", "Jogcímek"},
    {"KK", 3, "KK", "Jogcímek"},
    {"FOGYARB", 5, "Fogyasztói", "Árak"},
    {"AR_ALT", 5, "Térítési díj", "Árak"},
    {"AR_EU90", 5, "Eü. tér. köt", "Árak"},
    {"NTK", 4, "Napi ter. költ.", "Árak"},
    {"INTERAKCIO_MAX", 6, "Gyógyszer", "Kölcsönhatás"},
    {"INT_HERBS", 4, " Étel", "Kölcsönhatás"},
    {"TERH_MAX", 4, "Terhesség", "Veszélyek"},
    {"SZOPT_MAX", 4, "Szoptatás", "Veszélyek"},
    {"WADA", 4, "Wada", "Veszélyek"},
    {"HIANYCIKK", 4, "Hiány", "Veszélyek"},
    {"GEPEK_FIGY", 4, "Gépek", "Veszélyek"},
    {"LACT", 4, "Laktóz", "Segédanyagok"},
    {"SACH", 4, "Szacharóz", "Segédanyagok"},
    {"BENZ", 4, "Benzoát", "Segédanyagok"},
    {"GLUT", 4, "Glutén", "Segédanyagok"},
    {"GLUK", 4, "Glükóz", "Segédanyagok"},
    {"HATTART", 6, "egységnyi", "Hatóanyag"},
    {"HATTARTDOB", 6, "doboz", "Hatóanyag"},
    {"HATTARTME", 6, "mértékegység", "Hatóanyag"},
    {"ATC_QMT", 6, "ATC", ""},
    {"DOT", 4, "DOT", ""},
    {"TT", 2, "TT", ""},
    {"OEP_EGYENCSOPID", 4, "Csoport", ""},
    {"FORGALOMBAN", 4, "Alacsony forgalmú", ""},
    {"OGYI_TKSZ", 10, "Törzskönyvszám", ""},
    {"FORGALMAZO_NEVE", 45, "Forgalmazó neve", ""},
};

// Aid grid columns; several share field names with the drug table (KGY, UB, HM, EU90, EU100,
// FOGYARB, FORGALMAZO_NEVE).
const ColumnLine aidLines[] = {
    {"NEV", 25, "OEP név", ""},
    {"GYSE_KISZ", 10, "OEP kiszerelés", ""},
    {"KGY", 3, "KGY", "Jogcímek"},
    {"UB", 3, "ÜB", "Jogcímek"},
    {"HM", 3, "HM", "Jogcímek"},
    {"EU90", 3, "Tér. köt", "Jogcímek"},
    {"EU100", 3, "Eü. rend", "Jogcímek"},
    {"FOGYARB", 4, "Fogyasztói", "Árak"},
    {"TAMFTB", 4, "Térítési díj", "Árak"},
    {"EU9FTB", 4, "Eü. tér. köt", "Árak"},
    {"KIHI", 5, "Általános", "Kihordási idő"},
    {"KIHIDO_EUEM", 5, "Eü. emelt", "Kihordási idő"},
    {"KIHIDO_EUKIEM", 5, "Eü. kiemelt", "Kihordási idő"},
    {"FELIRHATO_ME", 5, "Általános", "Felírható mennyiség"},
    {"FELIRHATO_ME_EUEM", 5, "Eü. emelt", "Felírható mennyiség"},
    {"FELIRHATO_ME_EUKIEM", 5, "Eü. kiemelt", "Felírható mennyiség"},
    {"EGYEDI", 5, "Egyedi méretvétel alapján", ""},
    {"ISO_KOD", 5, "ISO kód", ""},
    {"FORGALMAZO_NEVE", 45, "Forgalmazó neve", ""},
};

struct NamedColumn {
    const char *field;
    DrugColumn column;
};

// Only these fields get a DrugColumn of their own; any field not listed, such as HATONEV or NTK,
// maps to Other.
const NamedColumn namedColumns[] = {
    {"ADD_INTERAKCIO", DrugColumn::AddInterakcio},
    {"GY_NEV", DrugColumn::GyNev},
    {"REND_FI", DrugColumn::RendFi},
    {"STATUSZ", DrugColumn::Statusz},
    {"HIANYCIKK", DrugColumn::Hianycikk},
    {"INT_HERBS", DrugColumn::IntHerbs},
    {"INTERAKCIO_MAX", DrugColumn::InterakcioMax},
    {"TERH_MAX", DrugColumn::TerhMax},
    {"SZOPT_MAX", DrugColumn::SzoptMax},
    {"WADA", DrugColumn::Wada},
    {"FORGALOMBAN", DrugColumn::Forgalomban},
    {"FOGYARB", DrugColumn::Fogyarb},
    {"AR_ALT", DrugColumn::ArAlt},
    {"AR_EU90", DrugColumn::ArEu90},
    {"EU90", DrugColumn::Eu90},
    {"EU100", DrugColumn::Eu100},
    {"UB", DrugColumn::Ub},
    {"HM", DrugColumn::Hm},
    {"KGY", DrugColumn::Kgy},
    {"KK", DrugColumn::Kk},
    {"GEPEK_FIGY", DrugColumn::GepekFigy},
    {"LACT", DrugColumn::Lact},
    {"SACH", DrugColumn::Sach},
    {"BENZ", DrugColumn::Benz},
    {"GLUT", DrugColumn::Glut},
    {"GLUK", DrugColumn::Gluk},
};

} // namespace

QString mGvQmt()
{
    // std::size gives the table's element count, 38 lines here.
    return formatOf(drugLines, int(std::size(drugLines)));
}

QString mGyse()
{
    // 19 lines, one per aid column.
    return formatOf(aidLines, int(std::size(aidLines)));
}

DrugColumn drugColumnOf(const QString &fieldName)
{
    // The name is trimmed and compared without regard to case, so " gy_nev " gives GyNev; the
    // first matching entry wins.
    const QString name = fieldName.trimmed();
    for (const NamedColumn &n : namedColumns)
        if (name.compare(QLatin1String(n.field), Qt::CaseInsensitive) == 0)
            return n.column;
    return DrugColumn::Other;
}

} // namespace tavrex
