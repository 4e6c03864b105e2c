#pragma once
// The research export of a patient-log report: the doctor's summary, one
// line per finding (grade, level, sentence, identifier, name, birth date,
// file number), graded 1 to 5 and saved without or with the personal data
// as Windows-1250 text for a spreadsheet (";") or a text editor (tab).
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tavrex {

struct ExportSummary {
    QString county;
    int birthYear = 1960;
    QString gender;   // "Nő" or "Férfi"
    QString software; // the practice software's name
    int patients = 0; // patients examined by the last analysis
};

// The counties of the statistics form, in the form's order.
QStringList exportCounties();
QStringList exportGenders();
// The letter to the doctor shown before the grading table.
QString exportLetterText();
// The header line of the grading table.
QString exportHeaderLine();

// The table: the five summary lines, an empty line, the header line, then
// one line per finding of the page (tab-separated, grade " " until graded).
QStringList exportTableLines(const ExportSummary &summary, const QString &pageHtml);
// The finding lines of a page alone.
QStringList exportFindingLines(const QString &pageHtml);

// Number of lines before the first finding line (summary, empty, header).
constexpr int exportHeadLines = 7;

enum class ExportContent { Interactions, AllData };

// The lines to save: the grades put in (grades[i] belongs to finding i; a
// blank one takes defaultGrade); for Interactions the header and finding
// lines keep their first three fields.
QStringList gradedExportLines(const QStringList &table, const QStringList &grades, const QString &defaultGrade,
                              ExportContent content);

enum class ExportFormat { Csv, Text };
// A spreadsheet program is installed: one registered for text/csv in the
// desktop's MIME data, or LibreOffice Calc or Gnumeric found on the path.
bool spreadsheetInstalled(const QStringList &applicationDirs = {});
// A program of the desktop is registered for one of the MIME types (the
// applications folders' mimeinfo.cache and mimeapps.list, the user's
// mimeapps.list).
bool desktopHandlerFor(const QStringList &mimeTypes, const QStringList &applicationDirs = {});
// The file's bytes: lines joined by CR LF, tabs as ";" for Csv, Windows-1250.
QByteArray exportFileBytes(const QStringList &lines, ExportFormat format);

} // namespace tavrex
