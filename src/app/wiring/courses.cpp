/*
 * Registers factories for the pages pnlDorez and pnlOltas. Each factory creates its window, stores
 * it in a QPointer so dockedCoursesWindow() and dockedCalendarWindow() can return it, and returns
 * a DockedFeature with the window's panel and tab action. Only the courses window also supplies a
 * function that stops its timer. Because the pointers are QPointers, they read null once the
 * window object is destroyed, and the accessors then return nullptr.
 */
#include "app/wiring/courses.h"

#include "app/wiring/settings.h"
#include "core/datamodule.h"
#include "drugs/eligibility.h"
#include "services/windows/frmdorez.h"
#include "services/windows/frmoltnap.h"
#include "shell/featuredock.h"
#include "shell/frmmain.h"
#include "shell/frmusers.h"

#include <QPointer>
#include <QTimer>

namespace tavrex {

namespace {

QPointer<TfrmDorez> &dockedDorez()
{
    static QPointer<TfrmDorez> window;
    return window;
}

QPointer<TfrmOltNap> &dockedOltNap()
{
    static QPointer<TfrmOltNap> window;
    return window;
}

} // namespace

TfrmDorez *dockedCoursesWindow()
{
    return dockedDorez().data();
}

TfrmOltNap *dockedCalendarWindow()
{
    return dockedOltNap().data();
}

void wireCourses()
{
    registerFeatureWindow(QStringLiteral("pnlDorez"), [](TfrmMain &) {
        // The shared_ptr stored in f.window owns the window. The raw pointer captured by the
        // lambdas below is valid only as long as that owner keeps the window alive.
        auto window = std::make_shared<TfrmDorez>(sharedConnection());
        TfrmDorez *dorez = window.get();
        // The stamp number selected on the settings page, and its doctor's exams.
        dorez->setStampNumberSource([] {
            // This runs each time the source is called, so it reads the settings page at that
            // moment. It gives an empty string when no settings page is docked.
            const TfrmUsers *page = dockedSettingsPage();
            return page ? page->selectedStampNumber() : QString();
        });
        // The exam names are read from eligibility() each time they are asked for, so they follow
        // the current doctor.
        dorez->setExamNamesSource([] { return eligibility().doctorSpecialtyNames(); });
        dockedDorez() = dorez;
        DockedFeature f;
        f.window = window;
        f.panel = dorez->pnlDorez;
        // ShowDorez: no adverts on this page.
        f.tabAction = [dorez] {
            dorez->ShowDorezExecute(TfrmDorez::Sender::Action);
            return false;
        };
        // Stops only tmrCim; the calendar window registers no stop function.
        f.stopTimers = [dorez] { dorez->tmrCim->stop(); };
        return f;
    });

    registerFeatureWindow(QStringLiteral("pnlOltas"), [](TfrmMain &) {
        auto window = std::make_shared<TfrmOltNap>();
        TfrmOltNap *oltNap = window.get();
        dockedOltNap() = oltNap;
        DockedFeature f;
        f.window = window;
        f.panel = oltNap->pnlOltas;
        // ShowOltas: no adverts on this page.
        f.tabAction = [oltNap] {
            oltNap->ShowOltasExecute();
            return false;
        };
        return f;
    });
}

} // namespace tavrex
