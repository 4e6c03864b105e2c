/*
 * Turns a grid row's values into decisions for the drug window's two grids. drugRowStyle is worked
 * out once per row: the price level characters, the row colour, the bold face and the two
 * prescribing rights from the caller's function. paintDrugCell then combines that style with the
 * cell text and the loaded dictionaries to pick each cell's background, icon and text, while
 * paintAidCell draws the medical-aid grid on white. drugClick maps a released click to a request
 * kind with up to three texts, and selectAdvertsForRow picks the banner for the current row.
 */
#include "drugs/druggridrules.h"

#include "core/database.h"
#include "core/diary.h"

#include <QCoreApplication>

namespace tavrex {

namespace {

// Must stay in RowField's order, because rowFieldName indexes this array by the enum value; the
// static_assert below catches only a wrong count, not a reordering.
const char *const rowFieldNames[] = {
    "QMT_ID", "PRIZE_LEVEL", "TBTAM_FI", "TT", "SWITCH_OEP", "GY_TIP_FI", "INT_HERBS_MAX", "TTT_OEP",
    "EU90_SZAKVIZSGA", "EU100_SZAKVIZSGA", "GY_NEV", "HATONEV", "WADA", "INT_HERBS", "HIANYCIKK", "ATC_QMT",
};
static_assert(std::size(rowFieldNames) == size_t(RowField::Count));

// Compares whole texts without regard to case: "vn" matches "VN", but "VNX" does not.
bool sameText(QStringView a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Past the end it gives a null QChar, so a switch on an empty text falls to its default branch.
QChar upperAt(QStringView s, qsizetype i)
{
    return i < s.size() ? s.at(i).toUpper() : QChar();
}

// Only the digits 1 to 5 give an icon; every other character gives None.
GridIcon intIcon(QChar c)
{
    switch (c.unicode()) {
    case '1': return GridIcon::Int1;
    case '2': return GridIcon::Int2;
    case '3': return GridIcon::Int3;
    case '4': return GridIcon::Int4;
    case '5': return GridIcon::Int5;
    default: return GridIcon::None;
    }
}

// Any value other than 1 or 2, including 0 and negatives, shows as VenyNo.
GridIcon rightIcon(int right)
{
    switch (right) {
    case 2: return GridIcon::VenyYes;
    case 1: return GridIcon::VenyMaybe;
    default: return GridIcon::VenyNo;
    }
}

// Centred only when there is an icon, so an iconCell with None is an empty, uncentred cell.
CellDrawing iconCell(const QColor &bg, GridIcon icon)
{
    CellDrawing d;
    d.background = bg;
    d.icon = icon;
    d.centred = icon != GridIcon::None;
    return d;
}

CellDrawing textCell(const QColor &bg, const QString &text)
{
    CellDrawing d;
    d.background = bg;
    d.text = text;
    return d;
}

// Compares the first two characters, so a one-character code matches only a text of exactly one
// character. "3A" gives IntX and "7" gives Int4, but "75" and a lone "3" give None.
GridIcon pregnancyIcon(QStringView V)
{
    const QStringView two = V.left(2);
    for (const char *code : {"1A", "1B", "2", "3C", "9", "10"})
        if (sameText(two, code))
            return GridIcon::Int1;
    for (const char *code : {"4", "3A", "3B"})
        if (sameText(two, code))
            return GridIcon::IntX;
    for (const char *code : {"5", "6", "7"})
        if (sameText(two, code))
            return GridIcon::Int4;
    if (sameText(two, "8"))
        return GridIcon::IntPipa;
    return GridIcon::None;
}

// The whole trimmed text must equal one of the five codes.
bool isExcipientCode(QStringView V)
{
    for (const char *code : {"LACT", "SACH", "GLUT", "BENZ", "GLUK"})
        if (sameText(V, code))
            return true;
    return false;
}

} // namespace

QString rowFieldName(RowField f)
{
    return QString::fromLatin1(rowFieldNames[int(f)]);
}

// On failure the error goes to the caller if a pointer is given. Entries are cleared only after a
// successful open, so a failed reload keeps the previous lines.
bool CodeDictionary::load(Database &db, const QString &sql, QString *error)
{
    Query q(&db);
    if (!q.open(sql) || q.fieldCount() < 2) {
        if (error)
            *error = q.lastError();
        return false;
    }
    m_entries.clear();
    for (; !q.eof(); q.next())
        m_entries.append({q.asString(0), q.asString(1)});
    return true;
}

// Linear scan: with duplicate codes the first loaded line wins.
QString CodeDictionary::text(QStringView code) const
{
    for (const Entry &e : m_entries)
        if (QStringView(e.code).compare(code, Qt::CaseInsensitive) == 0)
            return e.text;
    return {};
}

// Each dictionary loads independently, so the result runs from 0 to 5. A dictionary that fails to
// load keeps its earlier lines, or none, and its lookups then give "".
int DrugGridDictionaries::load(Database &db)
{
    struct Item {
        CodeDictionary *dict;
        const char *sql;
    };
    const Item items[] = {
        {&machineWarnings, "select GEPEK_FIGY_KOD, FIGYELMEZTETES_ROVID from DICT_GEPEK_FIGY"},
        {&breastFeedingWarnings, "select SZOPT_FIGY_KOD, FIGYELMEZTETES from DICT_SZOPT_FIGY"},
        {&pregnancyWarnings, "select TERH_FIGY_KOD, FIGYELMEZTETES from DICT_TERH_FIGY"},
        {&levelNames, "select LEVEL_ID, LEVEL_TXT from INT_LEVEL"},
        {&dopingCategories, "select TIP, DESC from DICT_WADA"},
    };
    int loaded = 0;
    for (const Item &item : items) {
        QString error;
        if (item.dict->load(db, QString::fromLatin1(item.sql), &error))
            ++loaded;
        else
            writeDiaryError(QStringLiteral("drugGridDictionaries"), error);
    }
    return loaded;
}

// For example '2' gives light green, while '0' or '5' give the fallback colour.
QColor levelColour(QChar c, const QColor &fallback)
{
    switch (c.unicode()) {
    case '1':
    case '2': return QColor(0x80, 0xFF, 0x80);
    case '3': return QColor(0xFF, 0xFF, 0x80);
    case '4': return QColor(0xFF, 0x80, 0x80);
    case '9': return QColor(0x00, 0xB0, 0xFA);
    default: return fallback;
    }
}

// For example PRIZE_LEVEL "13" gives "1300000". For "0NT" the result is "99999" whatever
// PRIZE_LEVEL holds.
QString priceLevelText(const DrugRowValues &row)
{
    if (row.value(RowField::TbtamFi) == QLatin1String("0NT"))
        return QStringLiteral("99999");
    return row.value(RowField::PrizeLevel) + QStringLiteral("00000");
}

DrugRowStyle drugRowStyle(const DrugRowValues &row, const PrescribingRightFn &right)
{
    DrugRowStyle s;
    // The level text is PRIZE_LEVEL + "00000": its characters are read in
    // place so that no text is built per row.
    if (row.value(RowField::TbtamFi) == QLatin1String("0NT")) {
        s.level1 = s.level3 = s.level5 = QLatin1Char('9');
    } else {
        const QString level = row.value(RowField::PrizeLevel);
        // Positions past PRIZE_LEVEL's end read as '0', as the appended "00000" would. For example
        // "132" gives level1 '1', level3 '2' and level5 '0'.
        const auto at = [&level](qsizetype i) { return i < level.size() ? level.at(i) : QLatin1Char('0'); };
        s.level1 = at(0);
        s.level3 = at(2);
        s.level5 = at(4);
    }
    // Order of precedence: TT first, then SWITCH_OEP "U", then GY_TIP_FI "FN", and only then the
    // level colour. These comparisons are exact and case-sensitive, with no trimming.
    if (row.value(RowField::Tt) == QLatin1String("TT"))
        s.colour = QColor(0xE0, 0x94, 0xD1);
    else if (row.value(RowField::SwitchOep) == QLatin1String("U"))
        s.colour = QColor(0xA0, 0xA0, 0xA0);
    else if (row.value(RowField::GyTipFi) == QLatin1String("FN"))
        s.colour = QColor(0xFF, 0xDB, 0xF6);
    else
        s.colour = levelColour(s.level1, Qt::white);
    // Rows without subsidy have level1 '9' and are never bold.
    s.bold = s.level1 == QLatin1Char('1');
    // Without a function both rights stay 0, so the EU90 and EU100 cells show VenyNo.
    if (right) {
        const QString eu90 = row.value(RowField::Eu90Conditions);
        const QString eu100 = row.value(RowField::Eu100Conditions);
        s.eu90Right = right(eu90);
        s.eu100Right = right(eu100);
    }
    return s;
}

CellDrawing paintDrugCell(DrugColumn column, const QString &v, const DrugRowValues &row, const DrugRowStyle &style,
                          const DrugGridDictionaries &dicts)
{
    const QColor &bg = style.colour;
    // The untrimmed v is used for the displayed text and for the isEmpty tests, so a cell holding
    // only blanks counts as non-empty there.
    const QStringView V = QStringView(v).trimmed(); // compared without regard to case below
    switch (column) {
    case DrugColumn::GyNev: {
        CellDrawing d = textCell(bg, v);
        d.bold = style.bold;
        return d;
    }
    case DrugColumn::RendFi:
        if (sameText(V, "VN"))
            return iconCell(bg, GridIcon::VN);
        if (sameText(V, "I"))
            return iconCell(bg, GridIcon::I);
        if (sameText(V, "J"))
            return iconCell(bg, GridIcon::J);
        if (sameText(V, "V"))
            return iconCell(bg, GridIcon::V);
        if (sameText(V, "SZ"))
            return iconCell(bg, GridIcon::SZ);
        return textCell(bg, v);
    case DrugColumn::Statusz:
        return iconCell(bg, v.startsWith(QLatin1Char('#')) ? GridIcon::Ell : GridIcon::None);
    case DrugColumn::Hianycikk:
        return iconCell(bg, v.isEmpty() ? GridIcon::None : GridIcon::Truck);
    case DrugColumn::IntHerbs: {
        const QString herbs = row.value(RowField::IntHerbsMax);
        const QStringView h = QStringView(herbs).trimmed();
        // This is a substring test: "1", "12", "23" and "123" give red, and "4", "5" and "45" give
        // yellow, but "13" gives no icon.
        if (!h.isEmpty() && QStringView(u"123").contains(h))
            return iconCell(bg, GridIcon::LeafRed);
        if (!h.isEmpty() && QStringView(u"45").contains(h))
            return iconCell(bg, GridIcon::LeafYellow);
        return iconCell(bg, GridIcon::None);
    }
    case DrugColumn::InterakcioMax: {
        if (v.isEmpty())
            return iconCell(bg, GridIcon::None);
        CellDrawing d;
        d.background = bg;
        // The icon comes only from a single character, while the text is the level name looked up
        // by the whole trimmed code, so both can be shown.
        d.icon = V.size() == 1 ? intIcon(V.at(0)) : GridIcon::None;
        d.centred = d.icon != GridIcon::None;
        d.text = dicts.levelNames.text(V);
        return d;
    }
    case DrugColumn::TerhMax:
        return iconCell(bg, pregnancyIcon(V));
    case DrugColumn::SzoptMax:
        // Only the first character counts, so "1x" still gives Int7.
        switch (upperAt(V, 0).unicode()) {
        case '1': return iconCell(bg, GridIcon::Int7);
        case '2': return iconCell(bg, GridIcon::Int5);
        case '3': return iconCell(bg, GridIcon::Int3);
        case '4': return iconCell(bg, GridIcon::Int2);
        default: return iconCell(bg, GridIcon::None);
        }
    case DrugColumn::AddInterakcio:
        return iconCell(bg, GridIcon::None);
    case DrugColumn::Wada: {
        if (v.isEmpty())
            return iconCell(bg, GridIcon::None);
        // Only the text before the first '|' is the category. For example "S3|…" gives WadaS and
        // "P1" gives WadaP; any other non-empty text gives WadaYellow.
        QStringView cat(v);
        const qsizetype bar = cat.indexOf(QLatin1Char('|'));
        if (bar >= 0)
            cat = cat.left(bar);
        const QStringView two = cat.left(2);
        for (const char *code : {"S1", "S2", "S3", "S4", "S5"})
            if (sameText(two, code))
                return iconCell(bg, GridIcon::WadaS);
        if (upperAt(cat, 0) == QLatin1Char('P'))
            return iconCell(bg, GridIcon::WadaP);
        return iconCell(bg, GridIcon::WadaYellow);
    }
    case DrugColumn::Forgalomban:
        return iconCell(bg, v.isEmpty() ? GridIcon::None : GridIcon::Ok);
    case DrugColumn::Fogyarb:
    case DrugColumn::ArAlt:
    case DrugColumn::ArEu90: {
        CellDrawing d = textCell(bg, v);
        // Felk is added beside the price text only on rows without subsidy, and not for an empty
        // cell or "-".
        if (row.value(RowField::TbtamFi) == QLatin1String("0NT") && !v.isEmpty() && v != QLatin1String("-"))
            d.icon = GridIcon::Felk;
        return d;
    }
    case DrugColumn::Eu90:
    case DrugColumn::Eu100: {
        const bool eu90 = column == DrugColumn::Eu90;
        if (v.isEmpty())
            return iconCell(bg, GridIcon::None);
        // EU90 takes its colour from level character 3 and EU100 from character 5, falling back to
        // the row colour. For example PRIZE_LEVEL "10302" gives EU90 yellow ('3') and EU100 green
        // ('2').
        const QColor cellBg = levelColour(eu90 ? style.level3 : style.level5, bg);
        return iconCell(cellBg, rightIcon(eu90 ? style.eu90Right : style.eu100Right));
    }
    case DrugColumn::Ub:
    case DrugColumn::Hm:
    case DrugColumn::Kgy:
    case DrugColumn::Kk:
        return iconCell(bg, v.isEmpty() ? GridIcon::None : GridIcon::VenyYes);
    default:
        break;
    }
    // Only columns that left the switch through default reach here. An excipient code wins over
    // the machine-warning mapping below.
    if (isExcipientCode(V))
        return iconCell(bg, GridIcon::Int4);
    if (column == DrugColumn::GepekFigy) {
        switch (upperAt(V, 0).unicode()) {
        case '0': return iconCell(bg, GridIcon::IntPipa);
        case '1': return iconCell(bg, GridIcon::Int5);
        case '2': return iconCell(bg, GridIcon::Int4);
        case '3': return iconCell(bg, GridIcon::IntX);
        case '4': return iconCell(bg, GridIcon::Int1);
        default: return iconCell(bg, GridIcon::None);
        }
    }
    return textCell(bg, v);
}

// Uses no row style: every cell is white, and the subsidy columns show only a tick when they are
// non-empty.
CellDrawing paintAidCell(DrugColumn column, const QString &v)
{
    switch (column) {
    case DrugColumn::Ub:
    case DrugColumn::Hm:
    case DrugColumn::Kgy:
    case DrugColumn::Kk:
    case DrugColumn::Eu90:
    case DrugColumn::Eu100:
        return iconCell(Qt::white, v.isEmpty() ? GridIcon::None : GridIcon::VenyYes);
    default:
        return textCell(Qt::white, v);
    }
}

// The order matters. The EU, shortage and interaction columns are decided by field name first,
// then the WADA column by its title, then the rest. A required text that is blank leaves the kind
// None.
DrugClick drugClick(const QString &fieldName, const QString &title, const DrugRowValues &row,
                    const QString &cellText)
{
    DrugClick c;
    const DrugColumn column = drugColumnOf(fieldName);
    switch (column) {
    case DrugColumn::Eu90:
    case DrugColumn::Eu100:
        c.kind = DrugClick::Laws;
        return c;
    case DrugColumn::Hianycikk:
        if (!cellText.trimmed().isEmpty())
            c.kind = DrugClick::Substitutes;
        return c;
    case DrugColumn::InterakcioMax: {
        const QString id = row.value(RowField::QmtId).trimmed();
        if (!id.isEmpty()) {
            c.kind = DrugClick::SingleInteractions;
            c.text1 = id;
            c.text2 = row.value(RowField::GyNev).trimmed();
        }
        return c;
    }
    default:
        break;
    }
    // Matched on the column title without regard to case, and it reads WADA from the row, not from
    // the clicked text.
    if (title.toUpper() == QLatin1String("WADA")) {
        const QString wada = row.value(RowField::Wada).trimmed();
        if (!wada.isEmpty()) {
            c.kind = DrugClick::Doping;
            c.text1 = wada;
        }
        return c;
    }
    switch (column) {
    case DrugColumn::IntHerbs:
        if (!cellText.trimmed().isEmpty()) {
            c.kind = DrugClick::Herbs;
            c.text1 = cellText.trimmed();
            c.text2 = row.value(RowField::Hatonev);
            c.text3 = row.value(RowField::GyNev);
        }
        return c;
    case DrugColumn::TerhMax:
    case DrugColumn::SzoptMax:
    case DrugColumn::GepekFigy: {
        const QString ttt = row.value(RowField::TttOep).trimmed();
        if (!ttt.isEmpty()) {
            c.kind = DrugClick::SpcSection;
            c.text1 = ttt;
            // Section "4.7" is used for the machine column, and "4.6" for the pregnancy and
            // breast-feeding columns.
            c.text2 = column == DrugColumn::GepekFigy ? QStringLiteral("4.7") : QStringLiteral("4.6");
        }
        return c;
    }
    case DrugColumn::AddInterakcio:
        if (!row.value(RowField::QmtId).trimmed().isEmpty()) {
            c.kind = DrugClick::AddInteraction;
            c.text1 = row.value(RowField::QmtId).trimmed();
            c.text2 = row.value(RowField::GyNev);
        }
        return c;
    case DrugColumn::Statusz:
        if (cellText.startsWith(QLatin1Char('#')))
            c.kind = DrugClick::ControlledPage;
        return c;
    default:
        return c;
    }
}

QString controlledPageCaption()
{
    return QCoreApplication::translate("DrugGrid", "Fokozottan ellenőrzött szernek minösülő gyógyszerek");
}

QString controlledPageUrl()
{
    return QStringLiteral("https://njt.hu/cgi_bin/njt_doc.cgi?docid=94093.246200");
}

// The ATC text is tried first. When that call returns false, the pack's identifier is tried. With
// no function, or with both texts blank, the result is false.
bool selectAdvertsForRow(const QString &atc, const QString &qmtId, const SelectAdvertsFn &selectAdverts)
{
    if (!selectAdverts)
        return false;
    const QString a = atc.trimmed();
    const QString id = qmtId.trimmed();
    if (!a.isEmpty())
        return selectAdverts(advertKindAtc, a) || selectAdverts(advertKindIdent, id);
    if (!id.isEmpty())
        return selectAdverts(advertKindIdent, id);
    return false;
}

} // namespace tavrex
