#pragma once
// The report template ("report.fr3"): our own XML format describing the
// page and the bands of a printed page. Example:
//
//   <report version="1">
//     <page size="A4" orientation="portrait" left="15" top="12" right="15" bottom="12"/>
//     <band kind="title" gap="4"><richText file="rtfTitleFn"/></band>
//     <band kind="body"><richText text="rtfContent"/></band>
//     <band kind="pageFooter" gap="4"><richText file="rtfFooterFn"/>
//       <pageNumber format="%1. oldal / %2" align="right"/></band>
//   </report>
//
// A band's rich text comes from a report variable: `text` names a variable
// holding RTF, `file` one holding the path of an RTF file. A band whose
// variable is "_" (or empty) is hidden. The title band is printed once at the
// top of the first page, the page footer at the bottom of every page, the
// body flows over as many pages as it needs. Sizes are millimetres.
#include <QByteArray>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QVector>

#include <optional>

namespace tavrex {

struct ReportBand {
    enum Kind { Title, Body, PageFooter };
    Kind kind = Body;
    QString variable;
    bool fromFile = false;   // the variable names an RTF file
    qreal gapMm = 0;         // space between the band and the body
    QString pageNumberFormat; // "%1" page, "%2" page count; empty: none
    Qt::Alignment pageNumberAlignment = Qt::AlignRight;
};

struct ReportTemplate {
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF marginsMm{15, 12, 15, 12};
    QVector<ReportBand> bands;

    QPageLayout pageLayout() const;
    const ReportBand *band(ReportBand::Kind kind) const;
};

// The design used until a template is loaded: A4 portrait, the title from the
// file in "rtfTitleFn", the body from "rtfContent", the page footer from the
// file in "rtfFooterFn".
ReportTemplate defaultReportTemplate();

// nullopt, with the reason in `error`, for text that is not such a template
// (not XML, another root, no body band, a band without a variable, bad sizes).
std::optional<ReportTemplate> parseReportTemplate(const QByteArray &xml, QString *error = nullptr);
std::optional<ReportTemplate> loadReportTemplate(const QString &path, QString *error = nullptr);

} // namespace tavrex
