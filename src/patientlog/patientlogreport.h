#pragma once
// The report page of a patient-log analysis and the merge of the practice's
// TAJ register into it.
#include "patientlog/patientlogfile.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace tavrex {

class Database;

// The page of the sorted findings: the interaction page start, a level header
// (the level's name from INT_LEVEL) before each new level, one item per
// finding, the page end; "#imageLocator#" becomes programDir() + "res".
QString patientLogReportHtml(const QStringList &findings, Database *db);

// Writes the page and the findings (one per line) into the work folder with
// owner-only permissions; the page's path, "" on failure (*error says why).
QString writePatientLogReport(const QString &html, const QStringList &findings, QString *error = nullptr);

// The text that stands for a TAJ number after the merge: "<b>TAJ</b>", then
// each part that is not empty: the name, the birth date, the file number.
QString registerReplacement(const RegisterEntry &entry);

// Replaces every "<b>" + TAJ + "</b>" of the page by the entry's replacement.
// A TAJ number the register holds twice takes its first line.
QString mergeRegister(const QString &html, const QList<RegisterEntry> &entries);
// The texts the merge could replace: every bold text of the page.
QSet<QString> registerCandidates(const QString &html);

// True when the page the viewer shows is a file of this computer.
bool isLocalPageFile(const QString &page);
// The local path of the page the viewer shows (a path or a file: address).
QString localPagePath(const QString &page);

// The message when the page is not a file, and when the register is empty.
QString notAFileMessage(const QString &page);
QString emptyRegisterMessage();
// The warning when the log holds no prescription data.
QString noPrescriptionDataMessage();

} // namespace tavrex
