#pragma once
// HTML text helpers: accented letters to and from entities, tag stripping,
// keyword highlighting and the web-search link. Pure functions; none throws,
// each runs in time linear in its input (highlightWords: per keyword).
#include <QString>
#include <QStringList>

namespace tavrex {

// Markup that highlightWords puts around every occurrence.
inline constexpr QLatin1StringView kHighlightOpen{"<b><FONT COLOR=\"RED\">"};
inline constexpr QLatin1StringView kHighlightClose{"</FONT></b>"};

// Entities of the accented letters back to letters (case-sensitive names):
// "&AACUTE;" style capitals, "&#336;" (Ő), "&#369;" (Ű), the named entities of
// Á Ó É Í Ú Ö Ü á ó é í ú ö ü, "&iexcl;" -> "!", and every named entity of a
// Latin-1 letter (À..ÿ): to the letter where Windows-1250 has it, to the plain
// base letter otherwise, "?" for eth and thorn. Other text is unchanged.
QString decodeEntities(const QString &s);
// The accented letters to the entities the database text uses: Á -> "&AACUTE;"
// (capitals of Hungarian vowels), Ő -> "&#336;", Ű -> "&#369;", á -> "&aacute;",
// Â Ä Ç Ë Î Ô Ý ß and their lower-case letters to their named entity.
// ő and ű, plain letters, digits and punctuation are never changed.
QString encodeEntities(const QString &s);
// Text of an HTML fragment: characters inside <...> (nested angle brackets
// counted) and stray ">" dropped, trimmed, "&nbsp;" (any case) to a blank,
// then decodeEntities.
QString stripTags(const QString &html);
// Every run of unit + unit collapsed to one unit, until none is left
// (collapseDoubles(s, "file://") repairs a doubled file:// prefix). An empty
// unit gives s.
QString collapseDoubles(const QString &s, const QString &unit);
// Wraps every occurrence of every keyword (trimmed; blank keywords skipped)
// that lies outside a tag in kHighlightOpen ... kHighlightClose. Letters A-Z
// match without regard to case, every other character exactly. An occurrence
// is outside a tag when as many "<" as ">" precede it. Keywords holding "<" or
// ">" are skipped (they could only match markup).
QString highlightWords(const QString &html, const QStringList &keywords);
// Deletes every kHighlightOpen together with the first kHighlightClose after it.
QString removeHighlight(const QString &html);
// An anchor to a web search for query (hl=hu), opening in a new window when
// newWindow; the link text is caption, or the query when caption is empty.
QString searchLink(const QString &query, const QString &caption, bool newWindow);

} // namespace tavrex
