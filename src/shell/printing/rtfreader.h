#pragma once
// A small RTF reader for headers, footers and the page text: what our own
// writer and common word processors write. It keeps paragraphs, alignment,
// bullets, fonts, sizes, bold/italic/underline, colours, tabs, line breaks,
// Unicode and code-page characters, field results and PNG/JPEG pictures;
// it skips every other destination (style sheet, document info, list
// tables, headers of the file itself, objects). Damaged input fails with a
// reason instead of a partial document.
#include <QByteArray>
#include <QString>

class QTextDocument;

namespace tavrex {

// Larger input is refused without being parsed.
inline constexpr qsizetype kRtfMaxBytes = 16 * 1024 * 1024;
// Deeper nesting of groups is taken for damage.
inline constexpr int kRtfMaxDepth = 200;

// Fills `doc` (cleared first). False, with the reason in `error` and `doc`
// left empty, for input that is not RTF, too large, too deeply nested or
// whose groups do not close.
bool readRtf(const QByteArray &rtf, QTextDocument &doc, QString *error = nullptr);

// The same for a file; a missing or unreadable file fails too.
bool readRtfFile(const QString &path, QTextDocument &doc, QString *error = nullptr);

} // namespace tavrex
