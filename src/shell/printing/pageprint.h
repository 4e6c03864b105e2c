#pragma once
// Printing a composed page, up to the report ready for the print window:
// the page's HTML as rich text, "printRtf.rtf" written, the template loaded
// and its variables set. Also the report files of the user's work folder.
#include "shell/printing/preparedreport.h"

#include <QString>

#include <memory>
#include <stdexcept>

class QTextDocument;

namespace tavrex {

// tempDir() + "reports/": where the main window copies the shipped report
// files at every start.
QString printReportsDir();
QString printTemplatePath();      // "report.fr3"
QString printHeaderPath();        // "header.rtf", the user's own header
QString printDefaultHeaderPath(); // "header_default.rtf"
QString printFooterPath();        // "footer.rtf"
// tempDir() + "printRtf.rtf": the rich text of the page printed last.
QString printRtfPath();

// The report variables: "rtfContent" the RTF text, "rtfTitleFn" and
// "rtfFooterFn" the header and footer paths, or "_" when the file is missing.
ReportVariables printVariables(const QString &rtfContent);

// An error while preparing (the text goes to the diary).
class PrintError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Converts the page into `richText`; null when the page file or the
// template is missing (nothing is to be shown then). Throws PrintError when
// the page cannot be read, the template is not valid or printRtf.rtf cannot
// be written.
std::unique_ptr<PreparedReport> preparePagePrint(const QString &htmlFile, QTextDocument &richText);

// Before the header is edited: copies "header_default.rtf" to "header.rtf"
// when only the former exists. Returns the header's path, or empty when
// there is still none.
QString headerForEditing();

} // namespace tavrex
