#pragma once
// Rich text to RTF: what word processors open with the same text, fonts,
// sizes, bold/italic/underline, colours, alignment and bullets. Characters
// of the Windows-1250 code page are written as its bytes, others as \u.
#include <QByteArray>

class QTextDocument;

namespace tavrex {

QByteArray writeRtf(const QTextDocument &doc);

} // namespace tavrex
