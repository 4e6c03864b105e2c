#pragma once
// When a page may run a local command (core/locallink.h): the cause of the
// navigation, and the commands a page of outside content may run.
#include <QString>
#include <QStringList>
#include <QUrl>

namespace tavrex {

// How a navigation came about. A command runs only from one the program
// started itself or from the user's click in the main frame (a link, or a
// local form's submit button); frames, refreshes, redirects and anything a
// page does by itself run none.
enum class NavigationCause {
    Program,        // the program navigated the view itself
    UserClick,      // a link the user clicked in the main frame
    UserFormSubmit, // a form the user submitted in the main frame
    Other,          // frames, refreshes, redirects, history, scripts' windows
};
bool causeMayRunCommand(NavigationCause cause, bool form);

// Pages whose content came from outside (the SPC, a patient log's report):
// the page file in tempDir() honours, on a click, only the commands its kind
// needs and no local form. The writer of such a page names it here; an empty
// list lets it run nothing.
void setOutsidePageCommands(const QString &fileName, const QStringList &commands);
// Whether a click on the page may run the command (always for pages not named
// with setOutsidePageCommands()).
bool pageMayRunCommand(const QUrl &page, const QString &command);
// Whether a local form of the page may run (never on an outside page).
bool pageMayRunForm(const QUrl &page);

} // namespace tavrex
