#pragma once
// Hungarian text: accent folding, the definite article and vowel-harmony
// suffixes. Pure functions; none throws.
#include <QString>

namespace tavrex {

// Á É Í Ó Ú Ö Ő Ü Ű and their lower-case letters to the plain vowel; every
// other character unchanged.
QString foldAccents(const QString &s);
// True when every character, upper-cased, is a Hungarian vowel
// ("AEIOUÁÉÍÓÚÖŐÜŰ"); true for an empty s.
bool isVowels(const QString &s);
// "az" when the trimmed word starts with a vowel (or is empty), else "a".
QString article(const QString &word);
// article(word) + " " + word.
QString withArticle(const QString &word);
// First character upper-cased, the rest unchanged.
QString capitalizeFirst(const QString &s);
// Every character equals its upper-cased form.
bool isAllUpper(const QString &s);
// word + the suffix that vowel harmony asks for: backSuffix after a back vowel
// (a, á, o, ó, u, ú), frontSuffix otherwise. A final a/e lengthens to á/é
// (vese -> vesé-). Trailing i/í vowels do not decide (papír -> papírban).
// Upper-case words get upper-case stems and suffixes.
QString withSuffix(const QString &word, const QString &backSuffix, const QString &frontSuffix);

} // namespace tavrex
