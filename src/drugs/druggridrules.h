#pragma once
// The drug grid's rules: row colours, the icon and text of every cell, the
// cell clicks and the advert choice on a row change. Plain data in, plain
// decisions out; druggridpainter.h draws a decision and druggrid.h wires the
// rules to the two grids of the drug window.
#include "drugs/druggridcolumns.h"

#include <QColor>
#include <QString>
#include <QStringView>
#include <QVector>

#include <functional>

namespace tavrex {

class Database;

// The icons the drug window draws into its grids.
enum class GridIcon : unsigned char {
    None,
    VN, I, J, V, SZ,     // prescription status
    Ell,                 // enhanced control
    Truck,               // shortage
    LeafRed, LeafYellow, // herb interaction
    Int1, Int2, Int3, Int4, Int5, Int6, Int7, IntX, IntPipa, // warning levels, cross, tick
    WadaS, WadaP, WadaYellow, // doping
    Ok,                  // low turnover
    VenyYes, VenyNo, VenyMaybe, // subsidy title: may, may not, may under conditions prescribe
    Felk,                // price of a pack without subsidy
    Pipa, Ot,            // the product catalogue's effect tick and composition icon
    Count
};

// Row values the rules read besides the painted cell.
enum class RowField : unsigned char {
    QmtId,
    PrizeLevel,
    TbtamFi,
    Tt,
    SwitchOep,
    GyTipFi,
    IntHerbsMax,
    TttOep,
    Eu90Conditions,  // EU90_SZAKVIZSGA
    Eu100Conditions, // EU100_SZAKVIZSGA
    GyNev,
    Hatonev,
    Wada,
    IntHerbs,
    Hianycikk,
    AtcQmt,
    Count
};

// The database column of a row field.
QString rowFieldName(RowField f);

// One row of a grid as the rules see it. A missing field reads as "".
class DrugRowValues {
public:
    virtual ~DrugRowValues() = default;
    virtual QString value(RowField f) const = 0;
};

// A code dictionary: lines code "=" text, looked up without regard to case.
class CodeDictionary {
public:
    void clear() { m_entries.clear(); }
    void add(const QString &code, const QString &text) { m_entries.append({code, text}); }
    // Runs sql and takes its first column as code, the second as text. On an
    // error the dictionary keeps what it had and the result is false.
    bool load(Database &db, const QString &sql, QString *error = nullptr);
    // The text of the first line whose code equals code; "" when none.
    QString text(QStringView code) const;
    int size() const { return int(m_entries.size()); }

private:
    struct Entry {
        QString code;
        QString text;
    };
    QVector<Entry> m_entries;
};

// The five dictionaries of the drug window.
struct DrugGridDictionaries {
    CodeDictionary machineWarnings;      // DICT_GEPEK_FIGY
    CodeDictionary breastFeedingWarnings; // DICT_SZOPT_FIGY
    CodeDictionary pregnancyWarnings;    // DICT_TERH_FIGY
    CodeDictionary levelNames;           // INT_LEVEL
    CodeDictionary dopingCategories;     // DICT_WADA
    // Loads each in its own guard; a failure goes to the diary and the other
    // dictionaries still load. Gives the number that loaded.
    int load(Database &db);
};

// Prescribing decision for a condition list: 0 may not, 1 under the listed
// conditions, 2 may (the program-wide eligibility of the doctor).
using PrescribingRightFn = std::function<int(const QString &conditions)>;
using ConditionsTextFn = std::function<QString(const QString &conditions)>;

// Colour of a price level character: 1 and 2 green, 3 yellow, 4 red, 9 blue;
// fallback for every other character.
QColor levelColour(QChar c, const QColor &fallback);

// What the rules work out once per row.
struct DrugRowStyle {
    QColor colour = Qt::white;
    bool bold = false;
    // Price level characters 1, 3 and 5 of PRIZE_LEVEL + "00000" ("99999"
    // without subsidy).
    QChar level1 = QLatin1Char('0');
    QChar level3 = QLatin1Char('0');
    QChar level5 = QLatin1Char('0');
    int eu90Right = 0;
    int eu100Right = 0;
};

// PRIZE_LEVEL + "00000", or "99999" when TBTAM_FI is "0NT".
QString priceLevelText(const DrugRowValues &row);
// Colour, bold face and prescribing rights of a row.
DrugRowStyle drugRowStyle(const DrugRowValues &row, const PrescribingRightFn &right);

// How one cell is to be drawn.
struct CellDrawing {
    QColor background = Qt::white;
    GridIcon icon = GridIcon::None;
    bool centred = false;
    bool bold = false;
    QString text;
    bool operator==(const CellDrawing &o) const
    {
        return background == o.background && icon == o.icon && centred == o.centred && bold == o.bold
            && text == o.text;
    }
};

// The cell of a drug grid column with cell text v.
CellDrawing paintDrugCell(DrugColumn column, const QString &v, const DrugRowValues &row, const DrugRowStyle &style,
                          const DrugGridDictionaries &dicts);
// The cell of a medical-aid grid column.
CellDrawing paintAidCell(DrugColumn column, const QString &v);

// What a click (on release) in a grid cell asks for.
struct DrugClick {
    enum Kind {
        None,
        Laws,               // the laws of the drug
        Substitutes,        // the substitutes of the drug
        SingleInteractions, // text1 = QMT_ID, text2 = GY_NEV
        Doping,             // text1 = WADA text
        Herbs,              // text1 = INT_HERBS, text2 = HATONEV, text3 = GY_NEV
        SpcSection,         // text1 = TTT_OEP, text2 = section ("4.6", "4.7")
        AddInteraction,     // text1 = QMT_ID, text2 = GY_NEV
        ControlledPage,     // the legislation portal page on controlled drugs
    };
    Kind kind = None;
    QString text1;
    QString text2;
    QString text3;
};

// The click on a column (its field and title) in the current row.
DrugClick drugClick(const QString &fieldName, const QString &title, const DrugRowValues &row,
                    const QString &cellText);

// Caption, address and width of the page on controlled drugs.
QString controlledPageCaption();
QString controlledPageUrl();
inline constexpr int controlledPageWidth = 790;

// Kinds of selectAdverts.
inline constexpr int advertKindAtc = 0;
inline constexpr int advertKindIdent = 2;
using SelectAdvertsFn = std::function<bool(int kind, const QString &text)>;
// The banner choice for a row: by ATC first, then by the pack's identifier.
bool selectAdvertsForRow(const QString &atc, const QString &qmtId, const SelectAdvertsFn &selectAdverts);

} // namespace tavrex
