#pragma once
// The data editors' pages and lists: the picture check page with its small
// forms (one shape-and-colour form, three picture-kind forms and three erase
// forms per pack), the difference lists against the previous copy of the drug
// table, and the statements of the pregnancy, SPC-id and miscarriage work
// lists. The forms' submissions are taken by DrugDataEditor.
#include <QString>
#include <QStringList>
#include <QVector>

namespace tavrex {

class Query;

// Which editor buttons the advanced search panel shows, from the three settings.
struct EditorModes {
    bool pictureValidation = false; // "Ellenőrzés", "forma", "Szín", "Kép", "Vetélés"
    bool editTerhesseg = false;     // "Terhesség"
    bool editMorph = false;         // "Alkel feldolgozás"
    bool any() const { return pictureValidation || editTerhesseg || editMorph; }
    static EditorModes fromUserSettings();
};
// The captions of the buttons the modes show, in panel order.
QStringList editorButtonCaptions(const EditorModes &modes);

struct PictureCheckRow {
    QString qmtId;
    QString name;  // GY_NEV
    QString pack;  // GY_KISZ
    QString forma;
    QString szin;
    QString picTablet;
    QString picBlister;
    QString picBox;
};

// Every row of a drug list (the query's position is kept), with the picture
// addresses trimmed and their "?base=800&" turned into "?base=300&".
QVector<PictureCheckRow> pictureCheckRows(Query &list);
// "?base=800&" replaced by "?base=300&" in any letter case.
QString smallPictureAddress(const QString &address);
// The page title: shape text, two blanks, colour text, without '<' and '>'.
QString pictureCheckTitle(const QString &shapeText, const QString &colourText);
// The whole page. Forms are numbered from 0 in page order.
QString pictureCheckPage(const QString &title, const QVector<PictureCheckRow> &rows);
// "picValid.htm" in tempDir(), or "" when it cannot be written.
QString writePictureCheckPage(const QString &html);

// The difference lists: "forma", "Szín", "Kép".
QString shapeDifferenceStatement();
QString colourDifferenceStatement();
QString pictureDifferenceStatement();

// "Terhesség": the ingredients whose pregnancy code is still missing.
QString pregnancyWorkListStatement();
QString pregnancyCodesStatement();     // DICT_TERH_FIGY
QString breastFeedingCodesStatement(); // DICT_SZOPT_FIGY
// "Alkel feldolgozás": the SPC ids of packs whose shape or colour is missing.
QString spcIdWorkListStatement();
// "Vetélés": the SPC ids of the drugs marked G, with a TTT code and name.
QString miscarriageListStatement();
// The TTT codes of the list (second column) that no earlier review line
// names at character 26 (9 characters) of the line.
QStringList uncheckedMiscarriageCodes(const QStringList &tttCodes, const QStringList &reviewedLines);

} // namespace tavrex
