/*
 * Decides whether a navigation may run a local command, from its cause and from a process-wide
 * table of outside pages. setOutsidePageCommands fills the table, keyed by lower-case file name,
 * with trimmed upper-case command names. pageMayRunCommand and pageMayRunForm restrict a page only
 * when its file lies in tempDir(), comparing resolved paths. A page of the same name elsewhere
 * gets an empty key, and that key is only found when an empty file name was itself registered.
 */
#include "core/pagecommands.h"

#include "core/appdirs.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace tavrex {

// Program navigations may always run; a click only runs a link, a submit only runs a form, and
// Other never runs anything.
bool causeMayRunCommand(NavigationCause cause, bool form)
{
    switch (cause) {
    case NavigationCause::Program:
        return true;
    case NavigationCause::UserClick:
        return !form;
    case NavigationCause::UserFormSubmit:
        return form;
    case NavigationCause::Other:
        break;
    }
    return false;
}

namespace {

QHash<QString, QStringList> &outsidePages()
{
    static QHash<QString, QStringList> pages;
    return pages;
}

// Trim and upper case, so " print" and "PRINT" name the same command.
QString key(const QString &name)
{
    return name.trimmed().toUpper();
}

// canonicalFilePath is empty for a path that does not exist; the cleaned absolute path keeps the
// comparison usable then.
QString realPath(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

// The key of a page file in the work folder ("" for any other page).
QString outsidePageKey(const QUrl &page)
{
    if (!page.isLocalFile())
        return {};
    const QFileInfo file(page.toLocalFile());
    if (realPath(file.absolutePath()) != realPath(tempDir()))
        return {};
    return file.fileName().toLower();
}

} // namespace

void setOutsidePageCommands(const QString &fileName, const QStringList &commands)
{
    QStringList keys;
    for (const QString &c : commands)
        keys << key(c);
    outsidePages().insert(fileName.toLower(), keys);
}

bool pageMayRunCommand(const QUrl &page, const QString &command)
{
    // A page missing from the table may run any command; a registered page only runs its listed
    // ones, and with an empty list none.
    const auto it = outsidePages().constFind(outsidePageKey(page));
    return it == outsidePages().cend() || it->contains(key(command));
}

bool pageMayRunForm(const QUrl &page)
{
    // Any registered page is denied forms, whatever commands it lists.
    return !outsidePages().contains(outsidePageKey(page));
}

} // namespace tavrex
