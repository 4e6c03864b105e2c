/*
 * Recognises local-link and local-form markers in navigation text and decides whether a command
 * may run from the page that asked for it. It parses link text into a command and an argument, and
 * builds hrefs that survive the browser's URL resolution. LocalLinkDispatcher is one process-wide
 * table keyed by trimmed, upper-cased names; each registration gets a fresh ticket, so removal by
 * an older owner cannot drop a newer handler. run and runForm call a copy of the handler and turn
 * exceptions into diary lines and an empty result. ScopedLocalLinkHandler ties one registration to
 * an object's lifetime through its ticket.
 */
#include "core/locallink.h"

#include "core/appdirs.h"
#include "core/diary.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <exception>
#include <utility>

namespace tavrex {

namespace {

// Matches on the trimmed target and returns everything after the first marker match. Example: "
// x/localLink/showSPC/id=77 " gives "showSPC/id=77".
std::optional<QString> textAfterMarker(const QString &target, const QRegularExpression &marker)
{
    const QString text = target.trimmed();
    const QRegularExpressionMatch match = marker.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return text.mid(match.capturedEnd());
}

// The table key: "showspc " and "SHOWSPC" share one entry.
QString key(const QString &name)
{
    return name.trimmed().toUpper();
}

QString describe(const std::exception &e)
{
    return QString::fromLocal8Bit(e.what());
}

} // namespace

QString navigationTargetText(const QUrl &url)
{
    // A plain file URL gives its native path. Anything else gives the encoded URL with its escapes
    // decoded, so "%20" becomes a blank.
    if (url.isLocalFile() && !url.hasQuery() && !url.hasFragment())
        return url.toLocalFile();
    return QUrl::fromPercentEncoding(url.toEncoded());
}

std::optional<QString> localLinkText(const QString &target)
{
    static const QRegularExpression marker(QStringLiteral(R"([/\\]localLink[/\\])"),
                                           QRegularExpression::CaseInsensitiveOption);
    return textAfterMarker(target, marker);
}

std::optional<QString> localFormText(const QString &target)
{
    static const QRegularExpression marker(QStringLiteral(R"([/\\]localForm[/\\])"),
                                           QRegularExpression::CaseInsensitiveOption);
    return textAfterMarker(target, marker);
}

QStringList defaultPageFolders()
{
    return {tempDir(), programDir()};
}

namespace {

// The clean absolute path, symbolic links resolved where the file exists.
QString realPath(const QString &path)
{
    // canonicalFilePath is empty when the file does not exist; the cleaned absolute path then
    // stands in, so ".." segments are still folded before the prefix test.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

bool isLocalTarget(const QUrl &url)
{
    // A target with no scheme, such as a relative path, counts as local.
    return url.isLocalFile() || url.scheme().isEmpty();
}

} // namespace

bool isOwnPage(const QUrl &page, const QStringList &pageFolders)
{
    // A file URL with a host names a remote share, never a page of our own.
    if (!page.isLocalFile() || !page.host().isEmpty())
        return false;
    const QString path = realPath(page.toLocalFile());
    for (const QString &folder : pageFolders) {
        if (folder.isEmpty())
            continue;
        const QString base = realPath(folder);
        // The trailing slash keeps a folder "/a/TEMP" from admitting "/a/TEMP2/x".
        if (path.startsWith(base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/')))
            return true;
    }
    return false;
}

bool localCommandAllowed(const QUrl &target, const QUrl &page, bool programNavigation,
                         const QStringList &pageFolders)
{
    if (!isLocalTarget(target) || !target.host().isEmpty())
        return false;
    return programNavigation || isOwnPage(page, pageFolders);
}

std::optional<int> localFormIndex(const QString &formText)
{
    // Example: "erasePic_0_.htm" becomes "0_.htm" after the first '_', then "0" before the next
    // one, which gives 0. With no '_' at all, the whole text must be the number.
    QString text = formText;
    const qsizetype first = text.indexOf(u'_');
    if (first >= 0)
        text = text.mid(first + 1);
    const qsizetype next = text.indexOf(u'_');
    if (next >= 0)
        text = text.left(next);
    bool ok = false;
    const int index = text.trimmed().toInt(&ok);
    if (!ok || index < 0)
        return std::nullopt;
    return index;
}

LocalLink parseLocalLink(const QString &text)
{
    LocalLink link;
    qsizetype sep = -1;
    // Splits at the first '/' or '\\'. With neither, the whole text is the argument and the
    // command stays empty.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'/' || text.at(i) == u'\\') {
            sep = i;
            break;
        }
    }
    if (sep < 0) {
        link.argument = text;
    } else {
        link.command = text.left(sep).trimmed().toUpper();
        link.argument = text.mid(sep + 1);
    }
    link.argument.replace(u'|', QStringLiteral("\r\n"));
    link.argument.remove(u'#');
    return link;
}

QString localLinkHref(const QString &command, const QString &argument)
{
    // Everything but letters, digits and a few harmless marks is escaped, '/'
    // and '\\' included, so the argument stays one path segment.
    const QByteArray arg = QUrl::toPercentEncoding(argument, "=+-_,;:~!*()@$.");
    return QStringLiteral("localLink/") + command + u'/' + QString::fromLatin1(arg);
}

LocalLinkDispatcher &LocalLinkDispatcher::instance()
{
    static LocalLinkDispatcher dispatcher;
    return dispatcher;
}

quint64 LocalLinkDispatcher::setHandler(const QString &command, LocalLinkHandler handler)
{
    // Tickets start at 1 and only grow, so ticket 0 can mean "nothing registered" in
    // ScopedLocalLinkHandler.
    const quint64 ticket = m_nextTicket++;
    m_links.insert(key(command), {std::move(handler), ticket});
    return ticket;
}

void LocalLinkDispatcher::removeHandler(const QString &command, quint64 ticket)
{
    const auto it = m_links.find(key(command));
    // A stale ticket from a registration that was since replaced leaves the newer handler in
    // place.
    if (it != m_links.end() && it->ticket == ticket)
        m_links.erase(it);
}

bool LocalLinkDispatcher::hasHandler(const QString &command) const
{
    const auto it = m_links.constFind(key(command));
    return it != m_links.constEnd() && it->handler;
}

quint64 LocalLinkDispatcher::setFormHandler(const QString &formKind, LocalFormHandler handler)
{
    const quint64 ticket = m_nextTicket++;
    m_forms.insert(key(formKind), {std::move(handler), ticket});
    return ticket;
}

void LocalLinkDispatcher::removeFormHandler(const QString &formKind, quint64 ticket)
{
    const auto it = m_forms.find(key(formKind));
    if (it != m_forms.end() && it->ticket == ticket)
        m_forms.erase(it);
}

bool LocalLinkDispatcher::hasFormHandler(const QString &formKind) const
{
    const auto it = m_forms.constFind(key(formKind));
    return it != m_forms.constEnd() && it->handler;
}

QString LocalLinkDispatcher::run(const QString &text)
{
    const LocalLink link = parseLocalLink(text);
    // The diary gets the argument as it stood in the link: one line, with
    // '|' still standing for the line breaks.
    const qsizetype sep = text.indexOf(QRegularExpression(QStringLiteral(R"([/\\])")));
    const QString rawArgument = sep < 0 ? text : text.mid(sep + 1);
    try {
        // link.command is already trimmed and upper-cased, so it matches the table keys without
        // key().
        const auto it = m_links.constFind(link.command);
        if (it == m_links.constEnd() || !it->handler)
            return {};
        // A copy: the handler may replace or remove its own registration.
        const LocalLinkHandler handler = it->handler;
        return handler(link.argument);
    } catch (const std::exception &e) {
        writeDiaryError(QStringLiteral("navigateToLocalLink (url = ") + rawArgument + u')',
                        describe(e));
    } catch (...) {
        writeDiaryError(QStringLiteral("navigateToLocalLink (url = ") + rawArgument + u')',
                        QStringLiteral("unknown error"));
    }
    return {};
}

QString LocalLinkDispatcher::runForm(const LocalFormValues &values)
{
    // A missing formKind gives "", which is looked up like any other kind.
    const QString kind = values.value(QStringLiteral("formKind"));
    try {
        const auto it = m_forms.constFind(key(kind));
        if (it == m_forms.constEnd() || !it->handler)
            return {};
        const LocalFormHandler handler = it->handler;
        return handler(values);
    } catch (const std::exception &e) {
        writeDiaryError(QStringLiteral("localForm (formKind = ") + kind + u')', describe(e));
    } catch (...) {
        writeDiaryError(QStringLiteral("localForm (formKind = ") + kind + u')',
                        QStringLiteral("unknown error"));
    }
    return {};
}

ScopedLocalLinkHandler::ScopedLocalLinkHandler(const QString &command, LocalLinkHandler handler)
    : m_command(command)
    , m_ticket(LocalLinkDispatcher::instance().setHandler(command, std::move(handler)))
{
}

ScopedLocalLinkHandler::~ScopedLocalLinkHandler()
{
    release();
}

ScopedLocalLinkHandler::ScopedLocalLinkHandler(ScopedLocalLinkHandler &&other) noexcept
    : m_command(std::move(other.m_command))
    , m_ticket(std::exchange(other.m_ticket, 0))
{
}

ScopedLocalLinkHandler &ScopedLocalLinkHandler::operator=(ScopedLocalLinkHandler &&other) noexcept
{
    if (this != &other) {
        // This object's own registration is dropped before it takes over the other's.
        release();
        m_command = std::move(other.m_command);
        m_ticket = std::exchange(other.m_ticket, 0);
    }
    return *this;
}

void ScopedLocalLinkHandler::release()
{
    // A default-constructed or moved-from object has ticket 0 and leaves the table alone.
    if (m_ticket != 0)
        LocalLinkDispatcher::instance().removeHandler(m_command, m_ticket);
    m_ticket = 0;
}

} // namespace tavrex
