/*
 * Builds the paths of the print files and turns a page's HTML file into a PreparedReport.
 * preparePagePrint reads the page, decodes it, removes the highlight and converts it into the
 * caller's QTextDocument. It then loads report.fr3, writes that document as RTF to printRtf.rtf
 * and passes the same RTF, with the header and footer paths, as report variables. The rich text is
 * filled even when a missing template makes the result null.
 */
#include "shell/printing/pageprint.h"

#include "core/appdirs.h"
#include "core/cp1250.h"
#include "core/htmltext.h"
#include "shell/printing/htmltortf.h"
#include "shell/printing/rtfwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextDocument>

namespace tavrex {

QString printReportsDir()
{
    return tempDir() + QStringLiteral("reports/");
}

QString printTemplatePath()
{
    return printReportsDir() + QStringLiteral("report.fr3");
}

QString printHeaderPath()
{
    return printReportsDir() + QStringLiteral("header.rtf");
}

QString printDefaultHeaderPath()
{
    return printReportsDir() + QStringLiteral("header_default.rtf");
}

QString printFooterPath()
{
    return printReportsDir() + QStringLiteral("footer.rtf");
}

QString printRtfPath()
{
    return tempDir() + QStringLiteral("printRtf.rtf");
}

ReportVariables printVariables(const QString &rtfContent)
{
    const auto fileOrNone = [](const QString &path) {
        // "_" is a value PreparedReport treats as hidden, so a missing header or footer file
        // leaves its band out instead of failing when it is read.
        return QFileInfo(path).isFile() ? path : QStringLiteral("_");
    };
    return {
        {QStringLiteral("rtfContent"), rtfContent},
        {QStringLiteral("rtfTitleFn"), fileOrNone(printHeaderPath())},
        {QStringLiteral("rtfFooterFn"), fileOrNone(printFooterPath())},
    };
}

std::unique_ptr<PreparedReport> preparePagePrint(const QString &htmlFile, QTextDocument &richText)
{
    // Returns before `richText` is touched, so the document keeps what it held.
    if (htmlFile.isEmpty() || !QFileInfo(htmlFile).isFile())
        return nullptr;
    QFile page(htmlFile);
    if (!page.open(QIODevice::ReadOnly))
        throw PrintError((htmlFile + QStringLiteral(": ") + page.errorString()).toStdString());
    const QString html = removeHighlight(decodeUtf8OrCp1250(page.readAll()));
    page.close();
    // Done before the template check, so the converted page is in `richText` even when null comes
    // back for a missing template.
    htmlToRtf(html, richText);

    if (!QFileInfo(printTemplatePath()).isFile())
        return nullptr;
    QString error;
    const std::optional<ReportTemplate> tmpl = loadReportTemplate(printTemplatePath(), &error);
    if (!tmpl)
        throw PrintError(error.toStdString());

    const QByteArray rtf = writeRtf(richText);
    // QSaveFile replaces printRtf.rtf only on commit, so a failed or short write leaves the
    // previous file in place.
    QSaveFile out(printRtfPath());
    if (!out.open(QIODevice::WriteOnly) || out.write(rtf) != rtf.size() || !out.commit())
        throw PrintError((printRtfPath() + QStringLiteral(": ") + out.errorString()).toStdString());
    // fromLatin1 gives one character per RTF byte; a band that reads its variable as text turns it
    // back into the same bytes with toLatin1().
    return std::make_unique<PreparedReport>(*tmpl, printVariables(QString::fromLatin1(rtf)));
}

QString headerForEditing()
{
    const QString header = printHeaderPath();
    // Copies only when nothing named header.rtf exists; the copy's result is not checked, and the
    // final isFile test decides what is returned.
    if (!QFileInfo::exists(header) && QFileInfo(printDefaultHeaderPath()).isFile())
        QFile::copy(printDefaultHeaderPath(), header);
    return QFileInfo(header).isFile() ? header : QString();
}

} // namespace tavrex
