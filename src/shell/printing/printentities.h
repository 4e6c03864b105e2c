#pragma once
// The entity table of the HTML to rich text conversion: 156 entity texts
// ("&amp;", "&#58;", ...) and what each becomes. Every replacement is text of
// the Windows-1250 code page; "&lt;", "&gt;" and "&#61;" become the markers
// "@#L", "@#G" and "@#E" that the conversion turns into " < ", " > " and " = "
// at its end, so that no replacement can open or close a tag.
#include <QHash>
#include <QString>

namespace tavrex {

inline constexpr int kPrintEntityCount = 156;
// The longest entity text of the table, "&" and ";" included.
inline constexpr int kPrintEntityMaxLength = 8;

// Entity text (case-sensitive, with "&" and ";") -> replacement.
const QHash<QString, QString> &printEntityTable();

} // namespace tavrex
