/*
 * Builds and checks the doctor's stamp-number list for the settings page. The stored list text and
 * the selected number are read through readKeyString, split, trimmed and merged into a
 * case-insensitively sorted StampNumberList; saving joins the list back and writes it to the same
 * key. A new number is checked by checkNewStampNumber, and stampCheckMessage turns the result into
 * the error text. The specialty helpers produce the line shown under the number: the joined names
 * or one of two notes.
 */
#include "core/stampnumbers.h"

#include "core/settingkeys.h"
#include "core/settings.h"

#include <QCoreApplication>

#include <algorithm>

namespace tavrex {

namespace {

// Texts are looked up under the "TfrmUsers" translation context.
QString tr(const char *text)
{
    return QCoreApplication::translate("TfrmUsers", text);
}

bool lessIgnoringCase(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

int digitCount(const QString &text)
{
    return int(std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }));
}

} // namespace

StampNumberList stampNumberList(const QString &stampNumbers, const QString &stampNumber)
{
    StampNumberList list;
    // Example: "222; 111;;" gives "222" and "111"; the empty pieces between separators are
    // dropped.
    for (const QString &part : stampNumbers.split(QLatin1Char(settingkeys::StampNumberSeparator))) {
        const QString item = part.trimmed();
        if (!item.isEmpty())
            list.items.append(item);
    }
    list.selected = stampNumber.trimmed();
    // An empty selected number is added as an empty entry, so the selection always exists in the
    // list.
    if (!list.items.contains(list.selected))
        list.items.append(list.selected);
    // Stable, so entries that differ only in letter case keep their stored order.
    std::stable_sort(list.items.begin(), list.items.end(), lessIgnoringCase);
    return list;
}

StampNumberList loadStampNumbers()
{
    const QString key(settingkeys::ProgramKeyPath);
    return stampNumberList(readKeyString(RegistryRoot::CurrentUser, key, QString(settingkeys::StampNumbers), QString()),
                           readKeyString(RegistryRoot::CurrentUser, key, QString(settingkeys::StampNumber), QString()));
}

QString joinStampNumbers(const QStringList &items)
{
    QString text;
    for (const QString &item : items)
        text += item + QLatin1Char(settingkeys::StampNumberSeparator);
    // trimmed() removes only white space, so the separator after the last item stays:
    // ["111","222"] gives "111;222;" before the length cut.
    return text.trimmed().left(settingkeys::StampNumbersMaxLength);
}

void saveStampNumbers(const QStringList &items)
{
    writeKeyString(RegistryRoot::CurrentUser, QString(settingkeys::ProgramKeyPath), QString(settingkeys::StampNumbers),
                   joinStampNumbers(items));
}

int sortedInsertPosition(const QStringList &items, const QString &text)
{
    // upper_bound puts the new text after any entries equal to it ignoring case: ["111","222"]
    // with "150" gives 1.
    return int(std::upper_bound(items.cbegin(), items.cend(), text, lessIgnoringCase) - items.cbegin());
}

StampCheck checkNewStampNumber(const QString &text, const QStringList &items)
{
    const QString stamp = text.trimmed();
    // Digits are counted before the length and character checks, so "1234" and an empty text give
    // TooFewDigits.
    const int digits = digitCount(stamp);
    if (digits < 5)
        return StampCheck::TooFewDigits;
    // Letters, quotes or blanks between the digits would reach the settings
    // file and the registry look-ups as they stand.
    if (stamp.size() > 10 || digits != stamp.size())
        return StampCheck::Malformed;
    // Exact, case-sensitive match against the list; with digit-only numbers case does not matter.
    if (items.contains(stamp))
        return StampCheck::AlreadyListed;
    return StampCheck::Ok;
}

QString stampCheckMessage(StampCheck check, const QString &text)
{
    const QString hint = tr("Kérem írja be a pecsétszámot, és utána kattintson ezen a gombon.");
    switch (check) {
    case StampCheck::Ok:
        return {};
    case StampCheck::TooFewDigits:
        return hint;
    case StampCheck::Malformed:
        // The trimmed input is shown, then a blank line and the same hint as for too few digits.
        return tr("Tévesen írja be a pecsétszámot: ") + text.trimmed() + QStringLiteral("\n\n") + hint;
    case StampCheck::AlreadyListed:
        return tr("A megadott pecsétszám már szerepel a listában.");
    }
    // Reached only for a value outside the enum's four cases.
    return {};
}

QString noStampNumberText()
{
    return tr("A szakvizsgák a pecsétszám beírása után jelennek meg.");
}

QString noSpecialtyText()
{
    return tr(" Ehhez a pecsétszámhoz az OEP nyilvántartásában nem szerepel szakvizsga.");
}

QString specialtyNamesText(const QString &stamp, const QStringList &names)
{
    if (stamp.trimmed().isEmpty())
        return noStampNumberText();
    if (names.isEmpty())
        return noSpecialtyText();
    QString text;
    for (const QString &name : names)
        text += name + QStringLiteral("; ");
    // Example: ["A","B"] builds "A; B; ", trimming drops the last space and chop removes the final
    // ";", giving "A; B".
    text = text.trimmed();
    text.chop(1);
    return text;
}

} // namespace tavrex
