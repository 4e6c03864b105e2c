#include "clinical/spcpagepolicy.h"

#include "core/appdirs.h"

#include <QDir>
#include <QFileInfo>

namespace tavrex {

namespace {

// The folder a local file lies in, with links and ".." resolved ("" for
// anything that is not a local file).
QString folderOf(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
    const QFileInfo file(url.toLocalFile());
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return {};
    // A link out of the folder counts as its target.
    if (file.isSymLink() || (file.exists() && QFileInfo(file.canonicalFilePath()).absolutePath() != folder))
        return QFileInfo(file.canonicalFilePath()).absolutePath();
    return folder;
}

QString canonical(const QString &folder)
{
    return QFileInfo(folder).canonicalFilePath();
}

} // namespace

bool isSpcPageFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    return folder == canonical(tempDir()) || folder == canonical(programDir() + QStringLiteral("html"));
}

bool spcLoadAllowed(const QUrl &url, const QUrl &pageUrl, bool mainFrame)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("about"))
        return true;
    if (scheme == QLatin1String("data"))
        return !mainFrame;
    if (scheme != QLatin1String("file"))
        return false;
    const QString folder = folderOf(url);
    if (mainFrame)
        return isSpcPageFolder(folder);
    return !folder.isEmpty() && folder == folderOf(pageUrl) && isSpcPageFolder(folder);
}

} // namespace tavrex
