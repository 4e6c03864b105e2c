/*
 * Loads a doctor's specialty codes by stamp number, and three "id=text" lookup lists from the
 * PUPHA tables, into the program-wide Eligibility instance. It then judges and renders a pack's
 * '|'-separated condition lines against them. loadDoctorSpecialties or setDoctorSpecialties fills
 * the codes that prescribingRight compares with. The lookup lists feed conditionsText, which gets
 * empty texts for lists never loaded. Every change of doctor bumps the version, even when loading
 * fails.
 */
#include "drugs/eligibility.h"

#include "core/jetsql.h"
#include "core/settings.h"
#include "core/textutil.h"

#include <QRegularExpression>

namespace tavrex {

namespace {

// Lines "column 0=column 1" of a statement; false (and lines untouched) on an error.
bool readPairs(Database *db, const QString &sql, QStringList *lines)
{
    // A null database gives false and leaves lines as they were, the same as a failed statement.
    if (!db)
        return false;
    Query q(db);
    if (!q.open(sql))
        return false;
    // The reserve grows by the row count because lines may already hold entries:
    // appendSpecialtyNamesById adds to a filled list.
    lines->reserve(lines->size() + q.recordCount());
    // Each row becomes one "column 0=column 1" line; for example, the values A and B give "A=B".
    for (int row = 0, n = q.recordCount(); row < n; ++row)
        *lines << q.value(row, 0).toString() + QLatin1Char('=') + q.value(row, 1).toString();
    return true;
}

// Reads into a temporary list so the target is replaced only when the statement succeeds;
// readPairs alone would append instead.
bool loadList(Database *db, const QString &sql, QStringList *list)
{
    QStringList lines;
    if (!readPairs(db, sql, &lines))
        return false;
    *list = lines;
    return true;
}

// Integer value of a text, 0 when it is not a number.
int intOrZero(const QString &s)
{
    bool ok = false;
    // The text is trimmed first, so " 12 " gives 12; a non-number such as "abc", or a value that
    // overflows int, makes toInt fail and gives 0.
    const int v = s.trimmed().toInt(&ok);
    return ok ? v : 0;
}

QStringList conditionLines(const QString &conditions)
{
    // The pattern is compiled once. CRLF is tried before a lone CR, so "a\r\nb" splits into two
    // lines, not three.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    // An empty result splits into one empty line, which both callers skip because it has fewer
    // than six fields.
    return trimBlanks(conditions).split(breaks);
}

} // namespace

Eligibility &eligibility()
{
    // A function-local static is built on the first call, and C++ makes that first construction
    // thread-safe.
    static Eligibility instance;
    return instance;
}

QString storedStampNumber()
{
    return readKeyString(RegistryRoot::CurrentUser, QString(settingkeys::ProgramKeyPath), QString(settingkeys::StampNumber), QString());
}

void Eligibility::loadDoctorSpecialties(Database *db, const QString &stamp)
{
    // The version and stamp change, and both lists are cleared, before anything can fail. A null
    // database or a failed query therefore still counts as a new doctor with no codes.
    ++m_version;
    m_stampNumber = stamp;
    m_codes.clear();
    m_names.clear();
    if (!db)
        return;
    Query q(db);
    // The stamp goes into the statement through quotedStr. "distinct" drops repeated code and name
    // pairs when a doctor has the same specialty recorded more than once.
    if (!q.open(QStringLiteral("select distinct  PUPHA_SZAKVKODOK.KOD, PUPHA_SZAKVKODOK.LEIRAS from PUPHA_ORVOSOK "
                               "INNER JOIN PUPHA_SZAKVKODOK ON PUPHA_SZAKVKODOK.ID = PUPHA_ORVOSOK.SZAKV_ID "
                               "where PECSETKOD = ")
                + quotedStr(stamp)))
        return;
    // Codes and names are appended in step, so index i of both lists comes from the same row.
    for (int row = 0, n = q.recordCount(); row < n; ++row) {
        m_codes << q.value(row, 0).toString();
        m_names << q.value(row, 1).toString();
    }
}

bool Eligibility::loadSpecialtyNames(Database *db)
{
    // Replaces the specialty list with lines keyed by KOD.
    return loadList(db, QStringLiteral("select KOD, LEIRAS from PUPHA_SZAKVKODOK"), &m_specialtyList);
}

bool Eligibility::appendSpecialtyNamesById(Database *db)
{
    // Appends ID-keyed lines after the existing ones. Because lookup returns the first match, a
    // KOD line wins over an ID line with the same key.
    return readPairs(db, QStringLiteral("select ID, LEIRAS from PUPHA_SZAKVKODOK"), &m_specialtyList);
}

bool Eligibility::loadPlaces(Database *db)
{
    return loadList(db, QStringLiteral("select distinct KATEGORIA_ID, KATEGORIA from PUPHA_EUJOGHOZZAR"),
                    &m_placeList);
}

bool Eligibility::loadEntitlements(Database *db)
{
    return loadList(db, QStringLiteral("select distinct JOGOSULT_ID, JOGOSULT from PUPHA_EUJOGHOZZAR"),
                    &m_entitlementList);
}

void Eligibility::loadLookups(Database *db)
{
    // The three results are ignored; a list whose statement fails keeps its previous content.
    loadSpecialtyNames(db);
    loadPlaces(db);
    loadEntitlements(db);
}

QString Eligibility::lookup(const QStringList &list, const QString &id)
{
    for (const QString &line : list) {
        // The line is split at its first '=', so the text may itself contain '='. Lines without
        // '=' are skipped. For example, "0a=x" matches the id "0A".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && QStringView(line).left(eq).compare(id, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

int Eligibility::prescribingRight(const QString &conditions) const
{
    // The result stays MayNot when the doctor has no non-blank code or no condition line applies.
    int result = MayNot;
    const QStringList lines = conditionLines(conditions);
    for (const QString &S : m_codes) {
        // May is the highest value, so the search ends as soon as it is reached.
        if (result == May)
            break;
        if (trimBlanks(S).isEmpty())
            continue;
        for (const QString &line : lines) {
            const QStringList f = line.split(QLatin1Char('|'));
            if (f.size() < 6)
                continue;
            const QString c = trimUpper(f[0]);
            // A line applies when its code equals the doctor's code, is "0", or is a number of at
            // least 10001. Non-numeric codes count as 0 in that test, so they apply only by
            // equality.
            if (!(c == S || c == QLatin1String("0") || intOrZero(c) >= 10001))
                continue;
            // i counts the unrestricted fields: place "0" and entitlement "1" or "4". For example,
            // "12|a|b||0|4" for code 12 gives i=2 and May, while "12|a|b||3|4" gives 1 and
            // WithConditions unless May was already reached.
            int i = trimUpper(f[4]) == QLatin1String("0") ? 1 : 0;
            const QString entitlement = trimUpper(f[5]);
            if (entitlement == QLatin1String("1") || entitlement == QLatin1String("4"))
                ++i;
            if (i == 2)
                result = May;
            else if (result != May)
                result = WithConditions;
        }
    }
    return result;
}

QString Eligibility::conditionsText(const QString &conditions, const QDate &today) const
{
    // The 14-space indent is the 12-character label plus ": ", so follow-up lines line up under
    // the text after the label.
    const QString indent(14, QLatin1Char(' '));
    const QChar cr(QLatin1Char('\r'));
    QString result;
    for (const QString &line : conditionLines(conditions)) {
        const QStringList f = line.split(QLatin1Char('|'));
        if (f.size() < 6)
            continue;
        // The label is "Eü", then fields 1 and 2 separated by a space, then "/" and field 3 when
        // field 3 is not blank.
        QString label = QStringLiteral("Eü") + f[1] + QLatin1Char(' ') + f[2];
        if (!trimBlanks(f[3]).isEmpty())
            label += QLatin1Char('/') + f[3];
        label = padText(QLatin1Char(' '), label, 12, false);
        // The specialty is looked up by the digits of field 0 only, matched against the KOD or ID
        // keys of the specialty list.
        QString block = label + QStringLiteral(": Szakvizsga:") + lookup(m_specialtyList, digitsOnly(f[0])) + cr;
        block += indent + QStringLiteral("Hol: ") + lookup(m_placeList, f[4]) + cr;
        block += indent + QStringLiteral("Jogosultság: ") + lookup(m_entitlementList, f[5]) + cr;
        // Field 6 is optional. A missing, non-numeric, zero or negative value omits the "Meddig"
        // line. For example, "6" shows the date six months after today, and QDate::addMonths
        // clamps the day to the end of the target month.
        const int months = f.size() > 6 ? intOrZero(f[6]) : 0;
        if (months > 0)
            block += indent + QStringLiteral("Meddig: ") + f[6] + QStringLiteral(" hónapig.  (")
                     + dotDate(today.addMonths(months)) + QLatin1Char(')') + cr + indent + QString(20, QLatin1Char('-'));
        // Each block ends with an extra CR, so blank lines separate the conditions.
        result += block + cr;
    }
    return result;
}

void Eligibility::setDoctorSpecialties(const QString &stamp, const QStringList &codes, const QStringList &names)
{
    // Keeps the same version rule as loadDoctorSpecialties, so cached results for the previous
    // doctor are dropped.
    ++m_version;
    m_stampNumber = stamp;
    m_codes = codes;
    m_names = names;
}

void Eligibility::setLists(const QStringList &specialties, const QStringList &places, const QStringList &entitlements)
{
    // The lists are replaced wholesale; the version is not touched because it tracks only the
    // doctor.
    m_specialtyList = specialties;
    m_placeList = places;
    m_entitlementList = entitlements;
}

} // namespace tavrex
