#pragma once
// TfrmGy: the drug window's frame. Its panel pnlGy (moved into the main
// window's "Gyógyszerek" page) holds the search box with the type-ahead
// panel, the tile bar, the slide-in panels, the start page area and the two
// grids over the list query. The search itself is DrugSearch; this class
// wires controls to it.
#include "core/locallink.h"
#include "drugs/drugsearch.h"
#include "drugs/windows/typeaheadbox.h"

#include <QMetaMethod>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace tavrex {

class ActionList;
class AdvertBanner;
class BrowserView;
class DrugActions;
class DrugGrids;
class InteractionEngine;
class InteractionPages;
class InteractionPanel;
class TqmtButtons;
class TqmtGrid;

class TfrmGy : public QWidget {
    Q_OBJECT
public:
    static constexpr int ItemHeight = TypeAheadBox::ItemHeight;
    static constexpr int MaxVisibleItems = TypeAheadBox::MaxVisibleItems;
    static constexpr int MinPanelWidth = TypeAheadBox::MinPanelWidth;
    static constexpr int NoMatchPanelHeight = TypeAheadBox::NoMatchPanelHeight;
    // The hint beside a slide-in panel's "Vissza " button slides in this long.
    static constexpr int BackHintSlideMs = 2500;

    explicit TfrmGy(Database *db, QWidget *parent = nullptr);
    ~TfrmGy() override;

    DrugSearch &search() { return m_search; }
    // The interaction engine and its pages, whose links are answered while
    // the window lives.
    InteractionEngine &interactionEngine() { return *m_engine; }
    InteractionPages &interactionPages() { return *m_interactionPages; }
    // The actions on the current pack: tiles, detail pages, the interaction list.
    DrugActions &detailActions() { return *m_details; }

    // The six tile descriptors, in order.
    static QStringList tileDescriptors();
    // Panel height for n entries (n = 0: the no-match panel).
    static int typeAheadPanelHeight(int count) { return TypeAheadBox::panelHeight(count); }
    // The panel's width for a list (TypeAheadBox::panelWidth).
    static constexpr int WidthSample = TypeAheadBox::WidthSample;
    static int typeAheadPanelWidth(const QVector<TypeAheadEntry> &entries,
                                   const std::function<int(const QString &)> &textWidth)
    {
        return TypeAheadBox::panelWidth(entries, textWidth);
    }
    // "/search?q=..." for the web search of a box text.
    static QString webSearchPathAndQuery(const QString &boxText);

    // Operations other windows use.
    void runSearch() { m_search.runSearch(); }
    void searchByTtt(const QString &ttt) { m_search.searchByTtt(ttt); }
    bool showDrugsForBno(const QString &code, const QString &name) { return m_search.showDrugsForBno(code, name); }
    bool openDrugList(const QString &statement) { return m_search.openDrugList(statement); }
    // Hides the slide-in panels; a given panel is then shown at its nominal height.
    void hideSlidePanels(QWidget *panel = nullptr);

    // Step 2 of the type-ahead: size and show the panel for the current entries.
    void showTypeAheadPanel() { typeAhead->showPanel(); }
    void hideTypeAheadPanel() { typeAhead->hidePanel(); }

    // Controls (named as in the original form).
    QWidget *pnlGy = nullptr;
    // The search box with its type-ahead panel; its controls (leGYNev,
    // pnlDrugFilterResults, leGynev2, ...) are the box's own.
    TypeAheadBox *typeAhead = nullptr;
    TqmtButtons *tiles = nullptr;
    ActionList *actions = nullptr;
    QFrame *pnlBNO = nullptr;
    QLabel *lBnoTitle = nullptr;
    QLabel *lBnoName = nullptr;
    QLabel *lBnoEnd = nullptr;
    QLabel *lBnoTxt = nullptr;
    QPushButton *btnBnoBack = nullptr;
    QPushButton *btnBnoClose = nullptr;
    QFrame *pnlHelyettes = nullptr;
    QLabel *lHelyettesTitle = nullptr;
    QLabel *lHelyettesName = nullptr;
    QLabel *lHelyettesEnd = nullptr;
    QLabel *lHelyettesTxt = nullptr;
    QPushButton *btnHelyettesBack = nullptr;
    QPushButton *btnHelyettesClose = nullptr;
    // The interaction list (the slide-in panel above the grids).
    InteractionPanel *pnlInteraction = nullptr;
    // "Kérem várjon..." with its progress, over the grid while a page is composed.
    QFrame *pnlWait = nullptr;
    QProgressBar *pbWait = nullptr;
    QFrame *pnlAdvSearch = nullptr;
    QWidget *pnlBrowser = nullptr;
    // The start page (under the banner strip wbGyBanner of the banner).
    BrowserView *wbGy = nullptr;
    AdvertBanner *banner = nullptr;
    // Rebuilds the start page one second after the page area last changed size.
    QTimer *tmrStartPage = nullptr;
    TqmtGrid *qmtGrid1 = nullptr;
    TqmtGrid *qmtGyseGrid = nullptr;
    // Column lists, painting, hints and clicks of the two grids.
    DrugGrids *drugGrids = nullptr;
    QFrame *pnlInfo = nullptr;
    QTimer *tmrHint = nullptr;

    // The window dialogs of this window belong to: the main window its panel
    // is docked into (the frame itself is never shown).
    QWidget *dialogParent() const { return pnlGy ? pnlGy->window() : const_cast<TfrmGy *>(this); }
    // True when something answers the web-search link.
    bool hasWebSearchHandler() const { return isSignalConnected(QMetaMethod::fromSignal(&TfrmGy::webSearchRequested)); }

signals:
    // The web-search link: caption and the address's path and query.
    void webSearchRequested(const QString &caption, const QString &pathAndQuery);

private:
    void buildControls();
    void wireSearch();
    // The tiles, the grids' detail hooks, the SHOWSPC link and the panels of
    // the actions on the current pack.
    void wireDetails();
    void showWaitPanel(bool shown);
    // "Bezár" of a slide-in panel: its height slides to 0 in 1000 ms, then it hides.
    void slidePanelShut(QFrame *panel);
    // Slides hint in from the panel's right edge to 16 pixels right of backButton.
    static void slideBackHint(QWidget *panel, QWidget *backButton, QLabel *hint);
    void setTilesForGrid(bool aids);
    void rebuildTiles();
    void hintTick();
    // Composes the start page for the current page area, reloads the banner
    // list and shows the page.
    void showStartPage();

    DrugSearch m_search;
    std::unique_ptr<InteractionEngine> m_engine;
    std::unique_ptr<InteractionPages> m_interactionPages;
    std::unique_ptr<DrugActions> m_details;
    ScopedLocalLinkHandler m_showSpcLink;
    bool m_hintShown = false;
    bool m_hintClosed = false;
};

} // namespace tavrex
