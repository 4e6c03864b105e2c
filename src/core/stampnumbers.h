#pragma once
// The doctor's stamp numbers as the settings page keeps them: the list stored
// in StampNumbers ([DEFAULT], joined by ";"), the stamp number stored in
// StampNumber (always part of the list), the checks a new number passes
// before it is added, and the text that names the doctor's specialties.
#include <QString>
#include <QStringList>

namespace tavrex {

// What the settings page starts with: the sorted list and the entry selected.
struct StampNumberList {
    QStringList items;  // sorted
    QString selected;   // StampNumber, trimmed; "" selects the empty entry
};

// The list from the stored texts: StampNumbers split at ";" and trimmed
// (blank entries dropped), with StampNumber added when it is not in it (an
// empty StampNumber gives one empty entry). Sorted.
StampNumberList stampNumberList(const QString &stampNumbers, const QString &stampNumber);
// The same from the settings file. Never throws.
StampNumberList loadStampNumbers();

// Each item followed by ";", trimmed and cut to 255 characters.
QString joinStampNumbers(const QStringList &items);
// Writes joinStampNumbers(items) to StampNumbers.
void saveStampNumbers(const QStringList &items);

// Where a new stamp number goes in a sorted list (compared without regard to case).
int sortedInsertPosition(const QStringList &items, const QString &text);

// The checks of "Pecsétszám hozzáadása". A number is five to ten digits and
// nothing else; the text is trimmed first.
enum class StampCheck { Ok, TooFewDigits, Malformed, AlreadyListed };
StampCheck checkNewStampNumber(const QString &text, const QStringList &items);
// The error box's text for a failed check (empty for Ok).
QString stampCheckMessage(StampCheck check, const QString &text);

// The specialties line: the names joined by "; " when there are some; for a
// stamp number without specialties and for an empty one the two notes.
QString specialtyNamesText(const QString &stamp, const QStringList &names);
// The note shown before a stamp number is given.
QString noStampNumberText();
// The note for a stamp number the registry knows no specialty of.
QString noSpecialtyText();

} // namespace tavrex
