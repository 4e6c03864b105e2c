#pragma once
// Markup repairs and keyword highlighting used by the page composers and the
// page viewer. When the shared HTML text helpers (core/htmltext.h) are part of
// the build these forward to them; until then they are implemented here.
#include <QString>
#include <QStringList>

namespace tavrex::pagemarkup {

// Opening and closing markup put around every highlighted keyword.
inline constexpr char16_t highlightOpen[] = u"<b><FONT COLOR=\"RED\">";
inline constexpr char16_t highlightClose[] = u"</FONT></b>";

// While unit + unit occurs in the text, every such pair becomes one unit
// (repairs a doubled "file://" prefix). An empty unit leaves the text alone.
QString collapseDoubles(const QString &text, const QString &unit);

// Wraps every occurrence of each non-blank keyword that stands outside markup
// (as many '<' as '>' before it) in the highlight markup. Letters A-Z are
// compared without regard to case, every other character exactly.
QString highlightWords(const QString &html, const QStringList &keywords);

// Deletes every highlight opening together with the first closing after it.
QString removeHighlight(const QString &html);

} // namespace tavrex::pagemarkup
