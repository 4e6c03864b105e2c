#pragma once
// Printing fixtures: the shipped report files in the work folder.
#include <QString>
#include <QStringList>

class QTextCharFormat;
class QTextDocument;

namespace tavrex::test {

// Empties tempDir()/reports/, removes printRtf.rtf and copies the shipped
// report files (template, default header, footer) in, as the main window
// does at start.
void installShippedReports();

// Character format at the first occurrence of text (a failure when absent).
QTextCharFormat formatAtText(const QTextDocument &doc, const QString &text);
// Texts of the paragraphs that belong to a list.
QStringList listedParagraphs(const QTextDocument &doc);

} // namespace tavrex::test
