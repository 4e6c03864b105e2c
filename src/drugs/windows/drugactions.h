#pragma once
// The drug window's actions on its current pack: the tiles, the grid clicks
// that open detail pages, the interaction list and its check, and the SHOWSPC
// link. The class holds the logic; the window shows what it asks for through
// the Ui hooks (message boxes, panels, page viewer), and the windows of other
// modules are reached through drugHandOvers().
//
// Every action counts its use under its usage name (countFeatureUse).
#include "drugs/herbpage.h"
#include "drugs/interactionlist.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace tavrex {

class Database;
class DrugSearch;
class InteractionEngine;
class InteractionPages;

class DrugActions {
public:
    struct Ui {
        // Modal boxes with one OK button.
        std::function<void(const QString &text)> information;
        std::function<void(const QString &text)> error;
        std::function<void(const QString &text)> warning;
        // The substitute panel for a pack name, with the Back hint.
        std::function<void(const QString &packName)> showSubstitutePanel;
        // Opens the interaction list panel (at once when visible, else it slides open).
        std::function<void()> openInteractionPanel;
        // The list's lines or its selection changed.
        std::function<void()> interactionListChanged;
        // The colour flash of the list after an addition.
        std::function<void()> flashInteractionList;
        // The waiting panel over the grid: shown with its progress at 0, or hidden.
        std::function<void(bool shown)> waitPanel;
        std::function<void(int done, int count)> waitProgress;
        // A page in a new page viewer: file or address, caption, client width,
        // and the file shown when the address cannot be loaded ("" for none).
        std::function<void(const QString &url, const QString &caption, int clientWidth, const QString &fallback)> showPage;
        // Busy cursor.
        std::function<void(bool on)> busy;
        // The window over which viewers and hand-overs open.
        std::function<QWidget *()> parent;
    };

    DrugActions(DrugSearch &search, InteractionEngine &engine, InteractionPages &pages, Database *db = nullptr);

    void setUi(Ui ui) { m_ui = std::move(ui); }
    Ui &ui() { return m_ui; }
    InteractionList &interactionList() { return m_list; }
    HerbDictionary &herbs() { return m_herbs; }
    // Reads the herb dictionary (when the window is made).
    bool loadHerbs();

    // A field of the current row of the list query ("" when the list is closed or empty).
    QString rowValue(const QString &field) const;

    // Tiles.
    void actShowSpc();
    void actHelyettes();
    void actLawGy();
    void actInteraction();
    void actBno();
    // The interaction list panel's buttons.
    void actAddDrugs();
    void actDoInteraction();
    void actB300();
    void deleteInteractionLine();
    // The grid's hidden first column: the pack goes into the list.
    void addToInteractionList(const QString &qmtId, const QString &name);
    // Pages of the grid's doping and herb cells.
    void showWadaPage(const QString &wadaText);
    void showHerbPage(const QString &herbIds, const QString &ingredient, const QString &drugName);
    // The local-link command SHOWSPC: argument "id=" + an SPC id (ALK_ID).
    // Shows nothing itself (returns "").
    QString showSpcByAlkId(const QString &argument);

    // Statements and addresses.
    static QString substituteStatement(const QString &group);
    static QString spcTttStatement(const QString &alkId);
    static QString aidSpcAddress(const QString &ttt);
    static QString aidSpcFallback();
    static QStringList interactionButtonLines(bool showB300);

    // Texts of the boxes.
    static QString noSubstituteText();
    static QString selectPackFirstText();
    static QString noDrugSelectedText();
    static QString alreadyListedText();
    static QString tooFewDrugsText();
    static QString noLineSelectedText();
    static QString aidSpcCaption();
    static constexpr int interactionPanelHeight = 163;
    static constexpr int interactionSlideMs = 1000;

private:
    // Adds a pack with the boxes of the "Készítmény hozzáadása" button; true when added.
    bool addDrug(const QString &name, const QString &qmtId);
    QWidget *parentWidget() const;

    DrugSearch &m_search;
    InteractionEngine &m_engine;
    InteractionPages &m_pages;
    Database *m_db;
    Ui m_ui;
    InteractionList m_list;
    HerbDictionary m_herbs;
};

} // namespace tavrex
