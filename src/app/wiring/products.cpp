/*
 * Registers the catalogue's factory for pnlProducts. Each call builds a TfrmProducts on the shared
 * connection and fills the DockedFeature with its panel and its focus, tab and timer callbacks. It
 * also hooks up the adverts, the search statistics and the web search, and keeps the window in a
 * guarded pointer that dockedProductsWindow reads.
 */
#include "app/wiring/products.h"

#include "core/datamodule.h"
#include "core/loadprogress.h"
#include "core/runoptions.h"
#include "core/usagestats.h"
#include "drugs/windows/druggrid.h"
#include "products/windows/frmproducts.h"
#include "products/windows/productgrid.h"
#include "shell/advertbanner.h"
#include "shell/featuredock.h"
#include "shell/frmbrowser.h"
#include "shell/frmmain.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace tavrex {

namespace {

QPointer<TfrmProducts> &docked()
{
    // QPointer clears itself when the window is destroyed, so the accessor then gives nullptr
    // instead of a dangling pointer.
    static QPointer<TfrmProducts> window;
    return window;
}

} // namespace

TfrmProducts *dockedProductsWindow()
{
    return docked().data();
}

void wireProducts()
{
    const QString page = QStringLiteral("pnlProducts");
    registerFeatureWindow(page, [page](TfrmMain &) {
        DockedFeature f;
        auto window = std::make_shared<TfrmProducts>(sharedConnection());
        TfrmProducts *products = window.get();
        f.window = window;
        f.panel = products->pnlGy;
        // Advances the loading progress by as many steps as featureWindowSteps gives for this
        // page.
        for (int i = 0; i < featureWindowSteps(page); ++i)
            loadStep();
        f.activate = [products] {
            QLineEdit *box = products->typeAhead->leGYNev;
            // Focus goes to the search box only when it can take it.
            if (box->isVisible() && box->isEnabled())
                box->setFocus();
        };
        // Choosing the page: an aid list keeps the banner as it stands (its
        // row change chooses nothing); in every other case the banner goes.
        f.tabAction = [products] { return products->aidGrids->advertsOfPageChoice(); };
        f.stopTimers = [products] {
            products->tmrHint->stop();
            products->tmrStartPage->stop();
            products->banner->stop();
        };
        products->productGrid->selectAdverts = [](int kind, const QString &key) { return selectAdverts(kind, key); };
        products->search().hooks().recordDrugSearch = [](const QString &text) { recordDrugSearch(text); };
        QObject::connect(products, &TfrmProducts::webSearchRequested, products,
                         [products](const QString &caption, const QString &pathAndQuery) {
                             // pathAndQuery is appended to the search host as given, and the
                             // viewer opens as a child of the catalogue's dialog parent.
                             TfrmBrowser::showPage(QStringLiteral("https://www.google.com") + pathAndQuery, caption,
                                                   0, 790, products->dialogParent());
                         });
        if (runOptions().prefetchTables)
            products->search().prefetch();
        docked() = products;
        return f;
    });
}

} // namespace tavrex
