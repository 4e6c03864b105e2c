/*
 * Reads the fixed-column patient-traffic log and the TAJ register report, and checks TAJ numbers.
 * readCompactPatientLog streams the log twice through forEachRecord. The first pass, over
 * prescription records, numbers each key and each distinct code text and collects every key's
 * codes, distinct regardless of letter case. The second pass, over patient records, attaches the
 * first patient line to each key that counted at least two code pieces. CompactPatientLog::patient
 * and readPatientLog turn the numbers back into texts, while readTajRegister parses lines with
 * parseRegisterLine and keeps only wanted entries.
 */
#include "patientlog/patientlogfile.h"

#include "patientlog/linereader.h"

#include <QCoreApplication>
#include <QDate>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace tavrex {

namespace {

const QLatin1String patientRecord("B_300");
const QLatin1String prescriptionRecord("B_303");

// Columns are 1-based and inclusive: column(line, 9, 16) takes the eight characters from index 8
// and trims blanks; a line shorter than from gives "".
QString column(const QString &line, int from, int to)
{
    return line.mid(from - 1, to - from + 1).trimmed();
}

QString tr(const char *text)
{
    return QCoreApplication::translate("PatientLog", text);
}

// Calls use(line) for every line of the given record type. False when the
// file cannot be read (error says why) or the reading was cancelled.
bool forEachRecord(const QString &path, QLatin1String record, bool *readError, QString *error,
                   const std::function<bool()> &cancelled, const std::function<void(const QString &)> &use)
{
    LineReader reader(path);
    if (!reader.open()) {
        *readError = true;
        *error = reader.errorString();
        return false;
    }
    QString line;
    qint64 n = 0;
    while (reader.next(&line)) {
        // Cancellation is polled once every 16384 lines (when the low 14 bits of the count are
        // zero); a cancelled read returns false without setting readError.
        if ((++n & 0x3fff) == 0 && cancelled && cancelled())
            return false;
        if (line.startsWith(record))
            use(line);
    }
    return true;
}

} // namespace

// Looks up the key text and maps each stored code number back to its text, in the order the first
// pass kept them.
LogPatient CompactPatientLog::patient(qsizetype index) const
{
    const Patient &p = m_patients[size_t(index)];
    LogPatient out{m_keyTexts[size_t(p.key)], p.identifier, {}};
    const std::vector<int> &codes = m_codes[size_t(p.key)];
    out.codes.reserve(qsizetype(codes.size()));
    for (int code : codes)
        out.codes << m_codeTexts.at(code);
    return out;
}

CompactPatientLog readCompactPatientLog(const QString &path, const std::function<bool()> &cancelled)
{
    CompactPatientLog out;
    QHash<QString, int> keyNumbers;
    std::vector<int> lines;           // key number -> prescription lines (-1: taken by a patient)
    QHash<QString, int> codeNumbers;  // code text -> number
    std::vector<int> folded;          // code number -> number of its case-folded text
    QHash<QString, int> foldedNumbers;
    const int cut = -1;               // marks a key whose codes were cut (removed below)
    const bool read = forEachRecord(path, prescriptionRecord, &out.readError, &out.error, cancelled,
                                    [&](const QString &line) {
        const QString key = column(line, 9, 16);
        const QString field = column(line, 41, 49);
        if (key.isEmpty() || field.isEmpty())
            return;
        auto k = keyNumbers.constFind(key);
        if (k == keyNumbers.constEnd()) {
            k = keyNumbers.insert(key, int(out.m_keyTexts.size()));
            out.m_keyTexts.push_back(key);
            out.m_codes.emplace_back();
            lines.push_back(0);
        }
        std::vector<int> &codes = out.m_codes[size_t(*k)];
        // The work list joins the codes with "#": a "#" inside a code
        // separates codes there as well.
        for (const QString &piece : field.split(QLatin1Char('#'), Qt::SkipEmptyParts)) {
            const QString code = piece.trimmed();
            if (code.isEmpty())
                continue;
            // The count is per code piece, duplicates included: a single line "A#B" counts 2, and
            // so does "A" on two lines, so both keys pass the two-line rule below.
            ++lines[size_t(*k)];
            auto c = codeNumbers.constFind(code);
            if (c == codeNumbers.constEnd()) {
                c = codeNumbers.insert(code, int(out.m_codeTexts.size()));
                out.m_codeTexts << code;
                // Codes differing only in letter case share one folded number, so "abc" after
                // "ABC" counts as a duplicate and the first spelling is kept.
                const QString f = code.toCaseFolded();
                auto fn = foldedNumbers.constFind(f);
                if (fn == foldedNumbers.constEnd())
                    fn = foldedNumbers.insert(f, int(foldedNumbers.size()));
                folded.push_back(*fn);
            }
            const int fold = folded[size_t(*c)];
            // kept leaves out a trailing cut marker: -1 is no code number, so it must not be
            // looked up in folded nor count toward the limit.
            const qsizetype kept = qsizetype(codes.size()) - (!codes.empty() && codes.back() == cut ? 1 : 0);
            // Duplicates are rejected before the limit test, so a repeat of a kept code never
            // marks a full key as truncated.
            if (std::any_of(codes.begin(), codes.begin() + kept,
                            [&](int other) { return folded[size_t(other)] == fold; }))
                continue;
            // With 400 codes kept, the first further new code appends the marker and counts the
            // key once in truncatedKeys; later codes of that key are dropped without counting
            // again.
            if (kept >= maxCodesPerKey) {
                if (kept == qsizetype(codes.size())) {
                    ++out.truncatedKeys;
                    codes.push_back(cut);
                }
                continue;
            }
            codes.push_back(*c);
        }
    });
    // On a read error or cancellation the codes gathered so far are returned with no patients.
    if (!read)
        return out;
    // Keys with a single code line are dropped.
    bool any = false;
    for (size_t k = 0; k < lines.size(); ++k) {
        std::vector<int> &codes = out.m_codes[k];
        if (!codes.empty() && codes.back() == cut)
            codes.pop_back();
        if (lines[k] < 2)
            std::vector<int>().swap(codes);
        else
            any = true;
    }
    if (!any)
        return out;
    keyNumbers.squeeze();

    forEachRecord(path, patientRecord, &out.readError, &out.error, cancelled, [&](const QString &line) {
        const QString key = column(line, 9, 16);
        const QString identifier = column(line, 17, 42);
        if (key.isEmpty() || identifier.isEmpty())
            return;
        const auto it = keyNumbers.constFind(key);
        // A count below 2 covers keys dropped above and keys already taken (set to -1), so only
        // the first patient line of a key is kept.
        if (it == keyNumbers.constEnd() || lines[size_t(*it)] < 2)
            return;
        const QChar kind = identifier.at(0);
        // Blanks between the kind character and the number are removed: "1   123" is stored as
        // "1123".
        out.m_patients.push_back({*it, kind + identifier.mid(1).trimmed()});
        lines[size_t(*it)] = -1; // the first patient line of a key counts
    });
    // Codes of keys no patient line named are not needed.
    for (size_t k = 0; k < lines.size(); ++k)
        if (lines[k] >= 0)
            std::vector<int>().swap(out.m_codes[k]);
    return out;
}

PatientLogData readPatientLog(const QString &path, const std::function<bool()> &cancelled)
{
    const CompactPatientLog log = readCompactPatientLog(path, cancelled);
    PatientLogData out;
    out.readError = log.readError;
    out.error = log.error;
    out.truncatedKeys = log.truncatedKeys;
    out.patients.reserve(log.size());
    for (qsizetype i = 0; i < log.size(); ++i)
        out.patients << log.patient(i);
    return out;
}

// '4', '0', any other unlisted character and a null QChar take the default wording.
QString identifierKindText(QChar kind)
{
    switch (kind.unicode()) {
    case '1':
        return tr("TAJ száma");
    case '2':
        return tr("6 hónapnál fiatalabb gyermek képzett TAJ száma");
    case '3':
        return tr("útlevél száma");
    case '5':
        return tr("menedékes, kérelmező, befogadó igazolvány száma");
    case '6':
        return tr("ismeretlen TAJ számú elhunyt személy");
    case '7':
        return tr("ismeretlen beteg");
    case '8':
        return tr("európa kártya száma");
    default:
        return tr("azonosítója");
    }
}

QString identifierNumber(const QString &identifier)
{
    return identifier.mid(1).trimmed();
}

// "19850312" becomes "1985.03.12"; the text is cut by position only, so a shorter value gives
// shorter or empty parts.
QString RegisterEntry::birthDateText() const
{
    if (birthDate.isEmpty())
        return {};
    return birthDate.left(4) + QLatin1Char('.') + birthDate.mid(4, 2) + QLatin1Char('.') + birthDate.mid(6, 2);
}

namespace {

// Needs eight ASCII digits that QDate accepts: "20230230" fails as 30 February, "19850000" on
// month 0.
bool isCalendarDate(const QString &yyyymmdd)
{
    if (yyyymmdd.size() != 8)
        return false;
    for (QChar c : yyyymmdd)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return QDate(yyyymmdd.left(4).toInt(), yyyymmdd.mid(4, 2).toInt(), yyyymmdd.mid(6, 2).toInt()).isValid();
}

} // namespace

RegisterEntry parseRegisterLine(const QString &line, bool *isRegisterLine)
{
    // Only the record tag is matched after trimming and upper-casing; the columns below are cut
    // from the line as given.
    const bool ok = line.trimmed().toUpper().startsWith(QLatin1String("BK_1011"));
    if (isRegisterLine)
        *isRegisterLine = ok;
    if (!ok)
        return {};
    RegisterEntry e;
    e.taj = column(line, 9, 17);
    e.fileNumber = column(line, 18, 22);
    e.birthDate = column(line, 23, 30);
    e.name = column(line, 31, 60);
    return e;
}

RegisterData readTajRegister(const QString &path, const std::function<bool(const QString &taj)> &wanted)
{
    RegisterData out;
    LineReader reader(path);
    if (!reader.open()) {
        out.readError = true;
        out.error = reader.errorString();
        return out;
    }
    QString line;
    while (reader.next(&line)) {
        bool isRegister = false;
        const RegisterEntry e = parseRegisterLine(line, &isRegister);
        if (!isRegister)
            continue;
        ++out.lines;
        // An entry needs a TAJ number and at least one of file number, birth date or name to count
        // as usable.
        if (e.taj.isEmpty() || (e.fileNumber.isEmpty() && e.birthDate.isEmpty() && e.name.isEmpty()))
            continue;
        // A present but invalid birth date is counted, yet the entry is still kept.
        if (!e.birthDate.isEmpty() && !isCalendarDate(e.birthDate))
            ++out.brokenDates;
        ++out.usable;
        if (!wanted || wanted(e.taj))
            out.entries << e;
    }
    return out;
}

QChar tajCheckDigit(const QString &firstEight)
{
    if (firstEight.size() != 8)
        return QChar();
    int sum = 0;
    for (int i = 0; i < 8; ++i) {
        const QChar c = firstEight.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QChar();
        // Even indexes weigh 3, odd ones 7: for "12345678" the sum is 3+14+9+28+15+42+21+56 = 188,
        // so the check digit is '8' and "123456788" is valid.
        sum += (c.unicode() - '0') * (i % 2 == 0 ? 3 : 7);
    }
    return QChar('0' + sum % 10);
}

bool isValidTaj(const QString &taj)
{
    return taj.size() == 9 && tajCheckDigit(taj.left(8)) == taj.at(8);
}

} // namespace tavrex
