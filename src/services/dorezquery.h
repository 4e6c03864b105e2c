#pragma once
// The courses list's statements: the courses of the doctor's specialist
// qualifications (through the registry of doctors), the lists of the
// qualification and university filters, and the filter clauses.
//
// Every text that comes from the user or the database enters a statement as
// a quoted literal (quotedStr), so a title with an apostrophe is a title.
#include <QString>
#include <QStringList>

namespace tavrex {

// The statement template, one clause per line; "#psz#" stands for the stamp list.
QString dorezSqlTemplate();

// The filters of the bar above the grid; an empty value filters nothing.
struct DorezFilter {
    QString qualification;  // value of cbSzak ("" for "- Mind -")
    QString university;     // value of cbEgyetem ("" for "- Mind -")
    QString title;          // text of edCim; ignored when blank
};

// The courses of a stamp number with the filters; "" without a stamp number.
QString dorezStatement(const QString &stamp, const DorezFilter &filter = {});
// The statement of one filter list: the courses' column instead of every
// column (DOREZ_DATA.Szakképesítés or DOREZ_DATA.Egyetem); "" without a stamp.
QString dorezColumnStatement(const QString &stamp, const QString &column);

// The line of specialist exams: the names joined by "; ", or the note that
// the registry names none.
QString dorezExamsText(const QStringList &names);
// The line before a stamp number is known.
QString dorezNoStampText();

// The first entry of both filter lists.
QString dorezAllEntry();

} // namespace tavrex
