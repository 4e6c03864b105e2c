#pragma once
// A report ready to be laid out on pages: the template with its variables
// resolved into rich text. Title and page footer files that cannot be read
// (missing, damaged, too large, not RTF) leave their band out and are named
// in the diary. It paints on any paged device: a PDF writer, a printer, the
// print preview's printer.
#include "shell/printing/reporttemplate.h"

#include <QHash>
#include <QString>
#include <QTextDocument>

#include <memory>

class QPagedPaintDevice;

namespace tavrex {

using ReportVariables = QHash<QString, QString>;

class PreparedReport
{
public:
    PreparedReport(const ReportTemplate &tmpl, const ReportVariables &variables);

    const ReportTemplate &reportTemplate() const { return m_template; }
    // Null when the band is hidden or the template has none.
    QTextDocument *title() const { return m_title.get(); }
    QTextDocument *body() const { return m_body.get(); }
    QTextDocument *footer() const { return m_footer.get(); }

    // Lays the report out for the device and paints every page on it
    // (the device's page layout is set to the template's first). Returns the
    // number of pages.
    int paint(QPagedPaintDevice &device);
    // Writes the report as a PDF file. False when the file cannot be written.
    bool writePdf(const QString &path, const QString &title = {});

private:
    std::unique_ptr<QTextDocument> bandDocument(const ReportBand *band, const ReportVariables &variables,
                                                const QString &diaryPlace);

    ReportTemplate m_template;
    std::unique_ptr<QTextDocument> m_title;
    std::unique_ptr<QTextDocument> m_body;
    std::unique_ptr<QTextDocument> m_footer;
    QString m_pageNumberFormat;
    Qt::Alignment m_pageNumberAlignment = Qt::AlignRight;
};

} // namespace tavrex
