#pragma once
// The SPC section document, the common form of both SPC sources, and its
// rendering into pages:
//
//   <SPC ...>
//     <section sectionID="4.2" ... sectionHeader="4.2 Adagolás" ...>
//       <htmlContent> chapter markup </htmlContent>
//     </section>
//   </SPC>
//
// The section id is the chapter number ("4.2") or a code of the local SPC
// database. Rendering turns each titled section into a heading and a table
// cell holding its markup; sections without a title render as nothing.
#include <QString>
#include <QStringList>

namespace tavrex {

// One chapter button of the viewer: caption, picture and the section list
// its action shows ("2+6.1", "4.2", ..., "all").
struct SpcChapterButton {
    QString caption;
    QString picture;
    QString sections;
    QString actionName; // the action the button line names
};

// The nine chapter buttons, in their order on the bar.
const QList<SpcChapterButton> &spcChapterButtons();
// Their lines in the tab-bar format ("caption|picture|action").
QStringList spcChapterButtonLines();

// True when the text is a whole page: its first 100 characters, trimmed and
// upper-cased, begin with "<HTML>".
bool isWholeHtmlPage(const QString &code);

// "TTT" or "TTT=section" of Show SPC; the section is "all" when none is given.
struct SpcRequest {
    QString ttt;
    QString section;
};
SpcRequest parseSpcRequest(const QString &code);

// A service reply with every "<![CDATA[" and "]]>" removed.
QString stripCdataMarkers(const QString &reply);

// The rendering of one section's text (from its start tag to its
// "</section>"): heading and content, or "" without a sectionHeader.
QString renderSpcSection(const QString &sectionText, const QString &content);

// Whole-document rendering: every section between "<SPC " and "</SPC>";
// a text without them is returned unchanged. *rendered tells whether at
// least one section gave output.
QString renderSpcDocument(const QString &document, bool *rendered = nullptr);

// The page of a chapter list ("all" or ids joined by "+"): "" when none of
// the chapters is in the document (the page then stays as it is).
QString renderSpcChapters(const QString &document, const QString &sectionList, bool *rendered = nullptr);

} // namespace tavrex
