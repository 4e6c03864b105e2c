/*
 * Decides where protocol documents and patient-information chapters are read from, and builds the
 * links and paths to them. Each base comes from a user setting, else a folder beside the program,
 * else a path on the service host. protocolDocumentLink() wraps a local document in an HTML page
 * written from the pdfPage template, and pdfOfPage() reads such a page back to find the PDF it
 * embeds. chapterFile() maps a chapter name to a local path only for a file base.
 */
#include "diagnoses/documentfolders.h"

#include "core/appdirs.h"
#include "core/files.h"
#include "core/htmltext.h"
#include "core/pagetemplate.h"
#include "core/settingkeys.h"
#include "core/settings.h"
#include "diagnoses/knowledgetemplates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace tavrex {

namespace {

QString folderBase(QLatin1StringView setting, const QString &folder, const QString &hostPath, const QString &host)
{
    // A setting that trims to empty does not count. A set value wins and only has its backslashes
    // turned into slashes.
    QString base = readUserString(QString(setting)).trimmed();
    if (base.isEmpty()) {
        if (QFileInfo(programDir() + folder).isDir())
            base = QStringLiteral("file://") + programDir() + folder;
        else
            base = host + hostPath;
    }
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return base;
}

bool isLocalBase(const QString &address)
{
    return address.section(QLatin1Char(':'), 0, 0).compare(QLatin1String("FILE"), Qt::CaseInsensitive) == 0;
}

// A plain file name: no folder part, not "." or "..".
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && name != QLatin1String(".") && name != QLatin1String("..");
}

} // namespace

DocumentFolders documentFolders(const QString &serviceHost)
{
    QString host = serviceHost.trimmed();
    // Trailing slashes are removed so that the host paths, which start with "/", join with a
    // single slash.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return {folderBase(settingkeys::pdfDir, QStringLiteral("pdf"), QStringLiteral("/qmt_files/Extra"), host),
            folderBase(settingkeys::msdDir, QStringLiteral("msd"), QStringLiteral("/qmt_files/Extra/msd"), host)};
}

QString protocolDocumentLink(const QString &protocolBase, const QString &relativePath)
{
    QString base = protocolBase;
    if (!base.endsWith(QLatin1Char('/')) && !base.endsWith(QLatin1Char('\\')))
        base += QLatin1Char('/');
    QString link = base + relativePath;
    link.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!link.contains(QLatin1String("://")))
        link.prepend(QStringLiteral("file://"));
    if (!isLocalBase(link))
        return link;
    // The page is named after the document: "SzakmaiProt/ab.c.pdf" gives "ab.c.htm".
    const QString pageName = QFileInfo(relativePath.section(QLatin1Char('\\'), -1)).completeBaseName()
                             + QStringLiteral(".htm");
    const QString html = collapseDoubles(
        fillPlaceholders(knowledgetemplates::pdfPage(), {{QStringLiteral("filename"), QStringLiteral("file://") + link}}),
        QStringLiteral("file://"));
    const QString page = writePage(pageName, html);
    // When the page cannot be written, the document's own link is returned.
    return page.isEmpty() ? link : page;
}

QString pdfOfPage(const QString &pagePath)
{
    QString path = pagePath;
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        path = QUrl(path).toLocalFile();
    if (!path.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive))
        return {};
    QFile file(path);
    // Pages over 64 KiB are refused before reading.
    if (file.size() > 64 * 1024 || !file.open(QIODevice::ReadOnly))
        return {};
    const QString html = QString::fromUtf8(file.readAll());
    static const QRegularExpression data(QStringLiteral(R"(id="pdf_content"\s+data="([^"?]*))"));
    const QRegularExpressionMatch m = data.match(html);
    if (!m.hasMatch())
        return {};
    const QUrl url(m.captured(1));
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

QString chapterFile(const QString &patientInfoBase, const QString &file)
{
    if (!isPlainFileName(file))
        return {};
    QString address = patientInfoBase;
    if (!address.endsWith(QLatin1Char('/')))
        address += QLatin1Char('/');
    address += file;
    if (!address.startsWith(QLatin1String("FILE://"), Qt::CaseInsensitive))
        return {};
    return address.mid(7);
}

} // namespace tavrex
