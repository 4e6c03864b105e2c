#pragma once
// Basic text functions shared by every part of the program. All are pure,
// none throws, and each runs in time linear in its input.
//
// Upper-casing follows the Windows-1250 code page: letters (accented ones
// included) get their capital, one character for one, and a character whose
// capital the code page lacks (µ, ß) stays as it is.
#include <QChar>
#include <QDate>
#include <QString>

#include <utility>

class QIODevice;

namespace tavrex {

// s without the leading and trailing characters at or below the blank
// (control characters included, unlike QString::trimmed()).
QString trimBlanks(const QString &s);
// Code-page upper-casing, see above. Length never changes.
QChar upperChar(QChar c);
QString upperText(const QString &s);

// s case-folded with the accents taken off its letters ("Lozartán" and
// "LOZARTAN" both give "lozartan"), for matching that forgives both.
QString plainFolded(const QString &s);

// trimBlanks(s), upper-cased.
QString trimUpper(const QString &s);
// Every occurrence of find replaced, letters compared without regard to case.
// An empty s or an empty find gives s.
QString replaceText(const QString &s, const QString &find, const QString &replacement);
// The characters 0-9 of s, in order.
QString digitsOnly(const QString &s);
// The characters of s that occur in allowed, in order.
QString keepChars(const QString &allowed, const QString &s);
// s + c unless s already ends with c; for an empty s the result is c alone.
QString ensureTrailingChar(QChar c, const QString &s);
// s + suffix unless s already ends with suffix (letter case counts).
QString ensureSuffix(const QString &suffix, const QString &s);
// s with every trailing c removed.
QString stripTrailingChar(QChar c, const QString &s);
// Split at the first occurrence of separator: (before, after). When the
// separator is absent (or empty), before = s and after is empty.
std::pair<QString, QString> splitAt(const QString &s, const QString &separator);
// The same with a one-character separator (name=value parameters, message fields).
std::pair<QString, QString> splitPair(const QString &s, QChar separator);
// The date as "yyyy.MM.dd"; empty for an invalid date.
QString dotDate(const QDate &date);
// s filled up with copies of c to width characters, the copies before s when
// left, after it otherwise. A longer s is returned unchanged.
QString padText(QChar c, const QString &s, int width, bool left);
// Number of occurrences of c in s.
int countChar(QChar c, const QString &s);
// When the decimal separator of the locale (QLocale(), the system's unless
// the program sets another) is "." every "," becomes "."; otherwise every "."
// becomes ",".
QString normalizeDecimal(const QString &s);
// normalizeDecimal(s) read as a number in that locale; def when it is not a
// finite number.
double toFloatDef(const QString &s, double def);
// Up to maxLen characters of the trimmed s from the 1-based position start.
// When that piece is maxLen long it is cut back before its last blank and
// "..." is appended; a piece without a blank stays as it is.
QString shortenAtWord(const QString &s, int maxLen, int start);
// For a text of at least minPos characters: up to and including the first "."
// at or after the 1-based position minPos when that lies at or before maxLen,
// else the first maxLen characters + "...". Shorter texts are unchanged.
QString shortenAtSentence(const QString &s, int minPos, int maxLen);
// s when it holds "://", else "file://" + s.
QString ensureUrl(const QString &s);
// The whole content of a stream (from its start, whatever its position) as
// text: UTF-8 when the bytes are valid UTF-8, Windows-1250 otherwise. Empty for
// no stream or an unreadable one. The stream's position is left unchanged
// where it can seek.
QString streamText(QIODevice *stream);

} // namespace tavrex
