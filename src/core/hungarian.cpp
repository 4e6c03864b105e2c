/*
 * Folds Hungarian accented vowels to plain ones, tests for vowels, picks the definite article and
 * attaches vowel-harmony suffixes. Every vowel test goes through the upper-case list in
 * vowelsUpper, so each caller upper-cases a character with upperChar before testing it. withSuffix
 * combines these steps: it lengthens a final a/e, finds the deciding vowel, then chooses between
 * the back and front suffix.
 */
#include "core/hungarian.h"

#include "core/textutil.h"

namespace tavrex {

namespace {

const QString &vowelsUpper()
{
    // Upper-case letters only; lower-case input matches only after upperChar, so "á" counts as a
    // vowel through "Á".
    static const QString vowels = QStringLiteral("AEIOUÁÉÍÓÚÖŐÜŰ");
    return vowels;
}

bool isVowelUpper(QChar c)
{
    return vowelsUpper().contains(c);
}

QChar foldChar(QChar c)
{
    // Both cases of each accented vowel map to the plain vowel of the same case, so "Ő" gives "O"
    // and "ű" gives "u".
    switch (c.unicode()) {
    case u'Á': return QLatin1Char('A');
    case u'É': return QLatin1Char('E');
    case u'Í': return QLatin1Char('I');
    case u'Ó': case u'Ö': case u'Ő': return QLatin1Char('O');
    case u'Ú': case u'Ü': case u'Ű': return QLatin1Char('U');
    case u'á': return QLatin1Char('a');
    case u'é': return QLatin1Char('e');
    case u'í': return QLatin1Char('i');
    case u'ó': case u'ö': case u'ő': return QLatin1Char('o');
    case u'ú': case u'ü': case u'ű': return QLatin1Char('u');
    default: return c;
    }
}

} // namespace

QString foldAccents(const QString &s)
{
    QString out = s;
    for (QChar &c : out)
        c = foldChar(c);
    return out;
}

bool isVowels(const QString &s)
{
    // Returns at the first non-vowel. A blank counts as a non-vowel, so "a e" gives false.
    for (const QChar c : s)
        if (!isVowelUpper(upperChar(c)))
            return false;
    return true;
}

QString article(const QString &word)
{
    const QString trimmed = trimBlanks(word);
    // An empty or all-blank word gets "az", the same as a word starting with a vowel.
    if (trimmed.isEmpty() || isVowelUpper(upperChar(trimmed.front())))
        return QStringLiteral("az");
    return QStringLiteral("a");
}

QString withArticle(const QString &word)
{
    return article(word) + QLatin1Char(' ') + word;
}

QString capitalizeFirst(const QString &s)
{
    if (s.isEmpty())
        return s;
    QString out = s;
    // Only index 0 changes, so a leading blank stays as it is and nothing is upper-cased.
    out[0] = upperChar(out.at(0));
    return out;
}

bool isAllUpper(const QString &s)
{
    for (const QChar c : s)
        if (upperChar(c) != c)
            return false;
    return true;
}

QString withSuffix(const QString &word, const QString &backSuffix, const QString &frontSuffix)
{
    // Upper-case style only for words with letters ("12" takes "-ben", not "-BEN").
    bool hasLetter = false;
    for (const QChar c : word)
        hasLetter = hasLetter || c.isLetter();
    const bool allUpper = hasLetter && isAllUpper(word);
    // The vowel search runs over the whole untrimmed word, upper-cased so the list in vowelsUpper
    // matches lower-case letters too.
    const QString upper = upperText(word);

    // 1. A final a/e lengthens: alma -> almá-, vese -> vesé-.
    QString stem = word;
    const QString trimmed = trimBlanks(word);
    if (!trimmed.isEmpty()) {
        const QChar last = upperChar(trimmed.back());
        if (last == QLatin1Char('A') || last == QLatin1Char('E')) {
            QChar longVowel = last == QLatin1Char('A') ? QChar(u'á') : QChar(u'é');
            if (allUpper)
                longVowel = upperChar(longVowel);
            // Trailing blanks are dropped only when the stem is lengthened. "ALMA" is all upper,
            // so it gives the stem "ALMÁ" and with "ban" the result "ALMÁBAN".
            stem = trimmed.left(trimmed.size() - 1) + longVowel;
        }
    }

    // 2. The deciding vowel: the last one, trailing i/í skipped (they go with
    // either suffix).
    QChar deciding;
    // Example "papír": in "PAPÍR" the scan passes R, skips Í, passes P and stops at A, so the back
    // suffix gives "papírban". A word with no vowel, such as "12", leaves deciding null and gets
    // the front suffix.
    for (qsizetype i = upper.size() - 1; i >= 0; --i) {
        const QChar c = upper.at(i);
        if (isVowelUpper(c) && c != QLatin1Char('I') && c != u'Í') {
            deciding = c;
            break;
        }
    }

    // 3. Back vowels take the back suffix. Ö, Ő, Ü, Ű are front vowels and so
    // are not folded to O/U here (bőr -> bőrben, tüdő -> tüdőben).
    const bool back = deciding == QLatin1Char('A') || deciding == u'Á'
                      || deciding == QLatin1Char('O') || deciding == u'Ó'
                      || deciding == QLatin1Char('U') || deciding == u'Ú';
    QString suffix = back ? backSuffix : frontSuffix;
    if (allUpper)
        suffix = upperText(suffix);
    return stem + suffix;
}

} // namespace tavrex
