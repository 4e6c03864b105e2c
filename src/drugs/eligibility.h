#pragma once
// Prescribing eligibility: which doctor may prescribe a pack with the
// enhanced subsidies (EU90, EU100).
//
// A pack carries, per subsidy kind, a list of condition lines (column
// EU90_SZAKVIZSGA / EU100_SZAKVIZSGA), one condition a line, fields
// separated by '|':
//   0 specialty code ("0" or above 10000: any), 1-3 subsidy point label,
//   4 place id ("0": anywhere), 5 entitlement id ("1", "4": unrestricted),
//   6 validity in months (optional).
// The doctor's specialties come from the public registry of doctors through
// the stamp number. One instance (eligibility()) serves the whole program.
#include "core/database.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace tavrex {

class Eligibility {
public:
    // Decision values of prescribingRight().
    static constexpr int MayNot = 0;
    static constexpr int WithConditions = 1;
    static constexpr int May = 2;

    // Changes with every new doctor (whatever the outcome of the load), so
    // that what was worked out for the previous one can be dropped.
    quint64 version() const { return m_version; }
    // The stamp number last given to loadDoctorSpecialties().
    QString currentStampNumber() const { return m_stampNumber; }
    // PUPHA_SZAKVKODOK.KOD and LEIRAS of the current stamp number, in the same order.
    const QStringList &doctorSpecialtyCodes() const { return m_codes; }
    const QStringList &doctorSpecialtyNames() const { return m_names; }

    // Sets the current stamp number and reads its specialties. Errors leave
    // the lists as far as they were filled.
    void loadDoctorSpecialties(Database *db, const QString &stamp);

    // Lookup lists, lines "id=text". Each load leaves its list unchanged when
    // its statement fails and tells so by its result.
    // Specialty names by KOD (drug window).
    bool loadSpecialtyNames(Database *db);
    // Specialty names by ID appended (product catalogue); a KOD match stays first.
    bool appendSpecialtyNamesById(Database *db);
    bool loadPlaces(Database *db);
    bool loadEntitlements(Database *db);
    // All three lists as the drug window loads them.
    void loadLookups(Database *db);

    const QStringList &specialtyNameList() const { return m_specialtyList; }
    const QStringList &placeList() const { return m_placeList; }
    const QStringList &entitlementList() const { return m_entitlementList; }
    // Text of the first line whose id equals id (letters compared without
    // regard to case); empty when none.
    static QString lookup(const QStringList &list, const QString &id);

    // 0 (may not), 1 (under the listed conditions) or 2 (may) for a
    // condition list and the current doctor's specialty codes.
    int prescribingRight(const QString &conditions) const;
    // The condition list as readable text (cell hints).
    QString conditionsText(const QString &conditions, const QDate &today = QDate::currentDate()) const;

    // For tests and tools: the doctor's codes set directly.
    void setDoctorSpecialties(const QString &stamp, const QStringList &codes, const QStringList &names);
    void setLists(const QStringList &specialties, const QStringList &places, const QStringList &entitlements);

private:
    quint64 m_version = 0;
    QString m_stampNumber;
    QStringList m_codes;
    QStringList m_names;
    QStringList m_specialtyList;
    QStringList m_placeList;
    QStringList m_entitlementList;
};

// The program-wide instance.
Eligibility &eligibility();

// The stamp number stored in the settings ("StampNumber" of the program key).
QString storedStampNumber();

} // namespace tavrex
