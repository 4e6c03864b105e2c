#pragma once
// TfrmProducts: the product catalogue. Its panel pnlGy (moved into the main
// window's "Termékek" page) holds the search box with the type-ahead panel,
// the tile bar (only "Étrend-kiegészítők" is ever enabled), the supplement
// filter panel, the start page with its banner strip, the product grid and
// the medical-aid grid, and the status bar shown while supplements are
// listed. The search is ProductSearch; the pages ProductPages.
#include "drugs/windows/typeaheadbox.h"
#include "products/productpages.h"
#include "products/productsearch.h"
#include "products/supplementfilter.h"

#include <QMetaMethod>
#include <QWidget>

class QFrame;
class QStatusBar;
class QTimer;

namespace tavrex {

class ActionList;
class AdvertBanner;
class BrowserView;
class DrugGrids;
class ProductGrid;
class SupplementFilterPanel;
class TqmtButtons;
class TqmtGrid;

class TfrmProducts : public QWidget {
    Q_OBJECT
public:
    explicit TfrmProducts(Database *db, QWidget *parent = nullptr);
    ~TfrmProducts() override;

    ProductSearch &search() { return m_search; }
    ProductPages &pages() { return m_pages; }

    // The words of the search box and its panel.
    static TypeAheadBox::Texts boxTexts();
    // The two tile descriptors, in order.
    static QStringList tileDescriptors();

    // A supplement page of a product, shown in the page viewer (or, when
    // set, handed to showPageHook: tests look at the written page).
    void showPage(ProductPages::Kind kind, const QString &id, const QString &name);
    std::function<void(const ProductPages::Page &)> showPageHook;

    // actETK: opens the supplement filter (nothing when it is open).
    void actETK();
    // "Bezár" of the filter: back to the start page.
    void closeFilter();
    // The product lists of the filter's choices (errors in a message box).
    bool listComponent(qlonglong componentId);
    bool listEffect(qlonglong groupId, qlonglong effectId);

    // The search box with its type-ahead panel (the controls below are its).
    TypeAheadBox *typeAhead = nullptr;

    // Controls (named as in the original form).
    QWidget *pnlGy = nullptr;
    TqmtButtons *tiles = nullptr;
    ActionList *actions = nullptr;
    SupplementFilterPanel *pnlETKSearch = nullptr;
    QWidget *pnlBrowser = nullptr;
    BrowserView *wbGy = nullptr;
    AdvertBanner *banner = nullptr;
    TqmtGrid *qmtGrid1 = nullptr;
    TqmtGrid *qmtGyseGrid = nullptr;
    ProductGrid *productGrid = nullptr;
    DrugGrids *aidGrids = nullptr;
    QStatusBar *sbarETK = nullptr;
    QFrame *pnlInfo = nullptr;
    QTimer *tmrHint = nullptr;
    // Refits the start page one second after its area was last resized.
    QTimer *tmrStartPage = nullptr;

    // True when something answers the web-search link.
    bool hasWebSearchHandler() const
    {
        return isSignalConnected(QMetaMethod::fromSignal(&TfrmProducts::webSearchRequested));
    }
    QWidget *dialogParent() const { return pnlGy ? pnlGy->window() : const_cast<TfrmProducts *>(this); }

signals:
    // The web-search link: caption and the address's path and query.
    void webSearchRequested(const QString &caption, const QString &pathAndQuery);

private:
    void buildControls();
    void wireSearch();
    void showProductGrid(bool withStatusBar);
    void showStartPage();
    void hintTick();
    bool runFilterStatement(const QString &statement);

    ProductSearch m_search;
    ProductPages m_pages;
    SupplementFilter m_filter;
    bool m_hintClosed = false;
    bool m_hintShown = false;
};

} // namespace tavrex
