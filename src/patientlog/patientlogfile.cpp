#include "patientlog/patientlogfile.h"

#include "patientlog/linereader.h"

#include <QCoreApplication>
#include <QDate>
#include <QHash>
#include <QSet>

namespace tavrex {

namespace {

const QLatin1String patientRecord("B_300");
const QLatin1String prescriptionRecord("B_303");

QString column(const QString &line, int from, int to)
{
    return line.mid(from - 1, to - from + 1).trimmed();
}

// The prescriptions of one key while the log is read.
struct KeyCodes {
    int lines = 0;
    QStringList codes;       // distinct (ignoring case), first occurrence
    QSet<QString> folded;
};

QString tr(const char *text)
{
    return QCoreApplication::translate("PatientLog", text);
}

// Calls use(line) for every line of the given record type. False when the
// file cannot be read (out says why) or the reading was cancelled.
bool forEachRecord(const QString &path, QLatin1String record, PatientLogData &out,
                   const std::function<bool()> &cancelled, const std::function<void(const QString &)> &use)
{
    LineReader reader(path);
    if (!reader.open()) {
        out.readError = true;
        out.error = reader.errorString();
        return false;
    }
    QString line;
    qint64 n = 0;
    while (reader.next(&line)) {
        if ((++n & 0x3fff) == 0 && cancelled && cancelled())
            return false;
        if (line.startsWith(record))
            use(line);
    }
    return true;
}

} // namespace

PatientLogData readPatientLog(const QString &path, const std::function<bool()> &cancelled)
{
    PatientLogData out;
    QHash<QString, KeyCodes> keys;
    QHash<QString, QString> codeStrings; // one copy of each code text
    const bool read = forEachRecord(path, prescriptionRecord, out, cancelled, [&](const QString &line) {
        const QString key = column(line, 9, 16);
        const QString field = column(line, 41, 49);
        if (key.isEmpty() || field.isEmpty())
            return;
        KeyCodes &k = keys[key];
        // The work list joins the codes with "#": a "#" inside a code
        // separates codes there as well.
        for (const QString &piece : field.split(QLatin1Char('#'), Qt::SkipEmptyParts)) {
            const QString code = piece.trimmed();
            if (code.isEmpty())
                continue;
            ++k.lines;
            const QString folded = code.toCaseFolded();
            if (k.folded.contains(folded))
                continue;
            if (k.codes.size() >= maxCodesPerKey) {
                if (k.codes.size() == maxCodesPerKey) {
                    ++out.truncatedKeys;
                    k.codes << QString(); // marks the key as cut; removed below
                }
                continue;
            }
            auto it = codeStrings.find(code);
            if (it == codeStrings.end())
                it = codeStrings.insert(code, code);
            k.codes << *it;
            k.folded.insert(folded);
        }
    });
    if (!read)
        return out;
    // Keys with a single code are dropped.
    for (auto it = keys.begin(); it != keys.end();) {
        if (it->lines < 2) {
            it = keys.erase(it);
        } else {
            it->folded.clear();
            if (it->codes.size() > maxCodesPerKey)
                it->codes.removeLast();
            ++it;
        }
    }
    if (keys.isEmpty())
        return out;

    forEachRecord(path, patientRecord, out, cancelled, [&](const QString &line) {
        const QString key = column(line, 9, 16);
        const QString identifier = column(line, 17, 42);
        if (key.isEmpty() || identifier.isEmpty())
            return;
        const auto it = keys.find(key);
        if (it == keys.end())
            return;
        const QChar kind = identifier.at(0);
        out.patients.append(LogPatient{key, kind + identifier.mid(1).trimmed(), std::move(it->codes)});
        keys.erase(it); // the first patient line of a key counts
    });
    return out;
}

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

QString RegisterEntry::birthDateText() const
{
    if (birthDate.isEmpty())
        return {};
    return birthDate.left(4) + QLatin1Char('.') + birthDate.mid(4, 2) + QLatin1Char('.') + birthDate.mid(6, 2);
}

namespace {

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

RegisterData readTajRegister(const QString &path)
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
        if (e.taj.isEmpty() || (e.fileNumber.isEmpty() && e.birthDate.isEmpty() && e.name.isEmpty()))
            continue;
        if (!e.birthDate.isEmpty() && !isCalendarDate(e.birthDate))
            ++out.brokenDates;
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
        sum += (c.unicode() - '0') * (i % 2 == 0 ? 3 : 7);
    }
    return QChar('0' + sum % 10);
}

bool isValidTaj(const QString &taj)
{
    return taj.size() == 9 && tajCheckDigit(taj.left(8)) == taj.at(8);
}

} // namespace tavrex
