#include "app/wiring/settings.h"

#include "app/startuphooks.h"
#include "core/datamodule.h"
#include "core/settingkeys.h"
#include "core/settings.h"
#include "drugs/eligibility.h"
#include "shell/featuredock.h"
#include "shell/frmmain.h"
#include "shell/frmusers.h"

#include <QButtonGroup>
#include <QMainWindow>
#include <QPointer>

namespace tavrex {

namespace {

QPointer<TfrmUsers> &docked()
{
    static QPointer<TfrmUsers> page;
    return page;
}

} // namespace

TfrmUsers *dockedSettingsPage()
{
    return docked().data();
}

void wireSettings()
{
    registerFeatureWindow(QStringLiteral("pnlUsers"), [](TfrmMain &) {
        auto window = std::make_shared<TfrmUsers>();
        TfrmUsers *page = window.get();
        // A stamp number selected on the page makes its doctor the current one.
        page->setStampChangedHandler([](const QString &stamp) {
            if (const auto &load = startupHooks().loadDoctorSpecialties)
                load(stamp);
        });
        page->setSpecialtyNamesSource([] { return eligibility().doctorSpecialtyNames(); });
        page->prepare(databaseVersion());
        docked() = page;
        DockedFeature f;
        f.window = window;
        f.panel = page->pnlUserSettings;
        f.stopTimers = [page] { page->flushProxyPassword(); };
        return f;
    });

    // Start-up writes LocalAlkel=0 first; a click on the SPC source then keeps
    // the choice (the group is never shown, so the web service stays the source).
    startupHooks().attachAlkelHandler = [](QMainWindow *) {
        TfrmUsers *page = dockedSettingsPage();
        if (!page || !page->rgAlkelButtons)
            return;
        QObject::connect(page->rgAlkelButtons, &QButtonGroup::idClicked, page, [](int id) {
            writeUserBool(settingkeys::LocalAlkel, id == 1);
        });
    };
}

} // namespace tavrex
