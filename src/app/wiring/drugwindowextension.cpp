/*
 * Replaces the drug page's registered factory with a wrapper that extends each window it makes.
 */
#include "app/wiring/drugwindowextension.h"

#include "drugs/windows/drugdock.h"
#include "shell/featuredock.h"

namespace tavrex {

void extendDrugWindow(std::function<void(TfrmGy *)> extend)
{
    const FeatureFactory drugWindow = featureFactory(QStringLiteral("pnlGyogyszer"));
    if (!drugWindow)
        return;
    registerFeatureWindow(QStringLiteral("pnlGyogyszer"), [drugWindow, extend](TfrmMain &main) {
        DockedFeature feature = drugWindow(main);
        // extend runs on what dockedDrugWindow returns after the wrapped factory ran, and not at
        // all when that is null.
        if (TfrmGy *gy = dockedDrugWindow())
            extend(gy);
        return feature;
    });
}

} // namespace tavrex
