#pragma once
// The rules of the program update that need no network: the version text of
// the data files, the 60-minute guard between two runs, and which old data
// files go.
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace tavrex {

// Digits of the newest "qmt*.mdb" name of `dataDir` (names without
// extension, sorted; all non-digits dropped), "20090101" when there is none.
QString currentVersionDigits(const QString &dataDir);
// The same over the files of several folders together.
QString currentVersionDigits(const QStringList &dataDirs);
// "yyyy.mm.dd" from eight digits.
QString versionTextFromDigits(const QString &digits);
// versionTextFromDigits(currentVersionDigits(dataDir)).
QString currentVersionText(const QString &dataDir);
// An update is due when the offered version is not empty and compares
// greater than the current one as plain text.
bool isUpdateDue(const QString &currentVersion, const QString &newVersion);

// The first day of the month three months before `today`, as yyyymmdd.
QString oldDataFileLimit(const QDate &today);
// The "qmt*.mdb" files of `dataDir` whose name digits compare less than the
// limit. A name without a full eight-digit date is not a dated delivery and
// never goes, and neither does the newest file (the one the program opens).
QStringList oldDataFiles(const QString &dataDir, const QString &limit);

// Days since 1899-12-30 with the fraction of the day, and back.
double toDayNumber(const QDateTime &when);
QDateTime fromDayNumber(double days);
// The stored text of a day number in the locale's number format (no group
// separators), and its reading: the other decimal separator ("," or ".") is
// first replaced by the locale's one; an unreadable text gives 0.
QString formatDayNumber(double days, const QLocale &locale = QLocale());
double parseDayNumber(const QString &text, const QLocale &locale = QLocale());

// True when fewer than 60 whole minutes lie between the stored time and now,
// in either direction: another run is (or was just) in progress.
bool updateInProgress(const QDateTime &lastUpdate, const QDateTime &now);

// "startOfLastUpdate" of section [update] of the settings file.
QDateTime readStartOfLastUpdate();
void writeStartOfLastUpdate(const QDateTime &when);

} // namespace tavrex
