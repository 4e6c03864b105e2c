#pragma once
// Local links and local forms: the commands that pages send to the program.
//
// A local link is written into a page as "localLink/" + command + "/" +
// argument (optionally with a leading '/'); once the browser has resolved it
// against the page's folder it arrives as, for example,
// "file:///home/u/.local/share/Tavrex/TEMP/localLink/showSPC/id=77". A local
// form posts to "\localForm\" + kind + "_" + formIndex + "_.htm".
//
// Windows register a handler per command with the dispatcher; a handler gets
// the argument as plain text and returns the path of the page it composed (or
// "" when it shows nothing).
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace tavrex {

struct LocalLink
{
    QString command;  // trimmed, upper-cased
    QString argument; // '|' turned into CR LF, '#' removed
};

// The navigation target as text: the URL with every percent-escape decoded
// (a local file path when the URL is a plain file name).
QString navigationTargetText(const QUrl &url);

// The text after the local-link marker ("\localLink\" with either separator on
// each side, any letter case), or nothing when the target holds no marker.
// The target is trimmed first: blanks at the end of an argument (padded codes)
// do not arrive.
std::optional<QString> localLinkText(const QString &target);
// The same for the local-form marker "\localForm\".
std::optional<QString> localFormText(const QString &target);

// Local links and forms run commands of the program, so they are honoured
// only where the program put them: in a page of our own. A page of our own is
// a local file inside one of pageFolders (by default the work folder, where
// the program writes its pages, and the program folder). The link itself must
// be a local file target. A navigation the program starts itself
// (programNavigation) needs no page. defaultPageFolders(): tempDir() and
// programDir().
QStringList defaultPageFolders();
bool isOwnPage(const QUrl &page, const QStringList &pageFolders = defaultPageFolders());
bool localCommandAllowed(const QUrl &target, const QUrl &page, bool programNavigation,
                         const QStringList &pageFolders = defaultPageFolders());

// Form index of a local-form text such as "erasePic_0_.htm": what follows the
// first '_', cut before the next '_'. Nothing when that is not a number >= 0.
std::optional<int> localFormIndex(const QString &formText);

// Splits the text after the marker into command and argument.
LocalLink parseLocalLink(const QString &text);

// An href for a local link: the argument is percent-encoded so that '/', '?',
// '#', blanks and quotes survive the browser's URL resolution unchanged. The
// result is also safe inside a double- or single-quoted attribute. An argument
// that is exactly "." or ".." cannot travel as a path segment (browsers fold
// it away): it arrives as "" for the command, or as no command at all.
QString localLinkHref(const QString &command, const QString &argument);

using LocalLinkHandler = std::function<QString(const QString &argument)>;
using LocalFormValues = QMap<QString, QString>;
using LocalFormHandler = std::function<QString(const LocalFormValues &values)>;

// The one table of local-link commands and local-form kinds.
class LocalLinkDispatcher
{
public:
    static LocalLinkDispatcher &instance();

    // Registers (or replaces) the handler of a command (any letter case).
    // Returns a ticket that removeHandler() needs, so that a window that goes
    // away removes only its own registration.
    quint64 setHandler(const QString &command, LocalLinkHandler handler);
    void removeHandler(const QString &command, quint64 ticket);
    bool hasHandler(const QString &command) const;

    // The same for local forms, keyed by the form's "formKind" value.
    quint64 setFormHandler(const QString &formKind, LocalFormHandler handler);
    void removeFormHandler(const QString &formKind, quint64 ticket);
    bool hasFormHandler(const QString &formKind) const;

    // Parses the text after the marker and calls the command's handler.
    // Returns the page path the handler gave, "" for none or an unknown
    // command. A handler's exception ends in the diary line
    // "error.navigateToLocalLink (url = " + argument + ") > " + message.
    QString run(const QString &text);

    // Calls the handler of values["formKind"]; "" for an unknown kind. A
    // handler's exception ends in "error.localForm (formKind = ...) > ...".
    QString runForm(const LocalFormValues &values);

private:
    template <typename H>
    struct Entry
    {
        H handler;
        quint64 ticket = 0;
    };
    QHash<QString, Entry<LocalLinkHandler>> m_links;
    QHash<QString, Entry<LocalFormHandler>> m_forms;
    quint64 m_nextTicket = 1;
};

// Keeps a handler registered for its own lifetime (a window's member).
class ScopedLocalLinkHandler
{
public:
    ScopedLocalLinkHandler() = default;
    ScopedLocalLinkHandler(const QString &command, LocalLinkHandler handler);
    ~ScopedLocalLinkHandler();
    ScopedLocalLinkHandler(ScopedLocalLinkHandler &&other) noexcept;
    ScopedLocalLinkHandler &operator=(ScopedLocalLinkHandler &&other) noexcept;
    ScopedLocalLinkHandler(const ScopedLocalLinkHandler &) = delete;
    ScopedLocalLinkHandler &operator=(const ScopedLocalLinkHandler &) = delete;

private:
    void release();
    QString m_command;
    quint64 m_ticket = 0;
};

} // namespace tavrex
