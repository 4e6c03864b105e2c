#pragma once
// HTML to rich text for printing. The conversion knows a handful of tags
// (FONT, H1..H7, B, I, U, UL, BR, LI, P) and the entity table of
// printentities.h; entities outside the table that the database text uses
// ("&AACUTE;", "&#336;") and numeric references of Windows-1250 characters
// are read too, any other entity stays as text. Every other tag is dropped,
// with what STYLE and SCRIPT elements and comments hold; CR and LF of the
// source are dropped, blanks are kept as they are. Linear in the input.
#include <QColor>
#include <QFont>
#include <QString>
#include <QVector>

class QTextDocument;

namespace tavrex {

// The font the conversion starts with (the rich-text control's font).
QFont defaultPrintFont();

// One format run of the converted text: from `start` up to the next run's
// start, in this font (its size not yet raised by 4 points), colour and
// bullet mode. Text before the first run keeps the starting font.
struct HtmlFormatRun {
    qsizetype start = 0;
    QString family;
    qreal pointSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color; // invalid: the default colour
    bool bullet = false;

    bool sameFormat(const HtmlFormatRun &o) const;
};

struct ConvertedHtml {
    QString text; // lines separated by '\n'
    QVector<HtmlFormatRun> runs;
};

// The text and runs of an HTML page: the first <TITLE>…</TITLE>, style
// sheets, scripts and comments removed, the
// tags applied, "@#L", "@#G", "@#E" turned into " < ", " > ", " = ". Runs of
// the same format that follow each other are merged.
ConvertedHtml convertHtml(const QString &html, const QFont &baseFont = defaultPrintFont());

// The converted page as rich text: `richText` is cleared and filled; each run
// is set in its font 4 points larger, and the paragraphs that begin inside a
// stretch of bullet-mode runs and hold text become one bulleted list.
void htmlToRtf(const QString &html, QTextDocument &richText, const QFont &baseFont = defaultPrintFont());

} // namespace tavrex
