// A patient-traffic log and a TAJ register (the same bytes as both) through
// their readers, which read from a file: the input is written to a file of
// this process first.
#include "fuzz/fuzzinput.h"
#include "patientlog/linereader.h"
#include "patientlog/patientlogfile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QSet>

#include <unistd.h>

namespace {

using namespace tavrex;

// The file the readers read; removed when the process ends.
class InputFile {
public:
    InputFile()
        : m_path(QDir::tempPath() + QStringLiteral("/tavrex-fuzz-patientlog-%1.txt").arg(qint64(getpid())))
    {
    }
    ~InputFile() { QFile::remove(m_path); }
    const QString &write(const QByteArray &bytes)
    {
        QFile f(m_path);
        TAVREX_FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        TAVREX_FUZZ_CHECK(f.write(bytes) == bytes.size());
        return m_path;
    }

private:
    QString m_path;
};

QString column(const QString &line, int from, int to)
{
    return line.mid(from - 1, to - from + 1).trimmed();
}

bool isTrimmed(const QString &s)
{
    return s == s.trimmed();
}

QStringList readLines(const QString &path, const QByteArray &bytes)
{
    LineReader reader(path);
    TAVREX_FUZZ_CHECK(reader.open());
    QStringList lines;
    QString line;
    while (reader.next(&line)) {
        // Only the first maxLineBytes bytes of a line are decoded, and a line
        // holds no line break.
        TAVREX_FUZZ_CHECK(line.size() <= LineReader::maxLineBytes);
        TAVREX_FUZZ_CHECK(!line.contains(QLatin1Char('\n')));
        lines << line;
    }
    TAVREX_FUZZ_CHECK(lines.size() <= bytes.count('\n') + 1);
    TAVREX_FUZZ_CHECK(!bytes.isEmpty() || lines.isEmpty());
    return lines;
}

void checkLog(const QString &path, const QStringList &lines)
{
    const PatientLogData log = readPatientLog(path, [] { return false; });
    TAVREX_FUZZ_CHECK(!log.readError);

    // What the lines hold: the code pieces of each key's prescription lines
    // and the patient lines of each key.
    QHash<QString, QStringList> pieces;
    QHash<QString, QStringList> identifiers;
    for (const QString &line : lines) {
        const QString key = column(line, 9, 16);
        if (line.startsWith(QLatin1String("B_303"))) {
            for (const QString &piece : column(line, 41, 49).split(QLatin1Char('#'), Qt::SkipEmptyParts))
                if (!piece.trimmed().isEmpty())
                    pieces[key] << piece.trimmed();
        } else if (line.startsWith(QLatin1String("B_300"))) {
            const QString id = column(line, 17, 42);
            if (!id.isEmpty())
                identifiers[key] << id.at(0) + id.mid(1).trimmed();
        }
    }

    int keysWithMore = 0;
    for (auto it = pieces.cbegin(); it != pieces.cend(); ++it) {
        if (it.key().isEmpty())
            continue;
        QSet<QString> distinct;
        for (const QString &p : it.value())
            distinct.insert(p.toCaseFolded());
        keysWithMore += distinct.size() > maxCodesPerKey;
    }
    TAVREX_FUZZ_CHECK(log.truncatedKeys == keysWithMore);

    QSet<QString> seen;
    for (const LogPatient &p : log.patients) {
        // One patient per key; its fields come from the columns of its lines.
        TAVREX_FUZZ_CHECK(!p.key.isEmpty() && p.key.size() <= 8 && isTrimmed(p.key));
        TAVREX_FUZZ_CHECK(!seen.contains(p.key));
        seen.insert(p.key);
        const QStringList ids = identifiers.value(p.key);
        TAVREX_FUZZ_CHECK(!ids.isEmpty() && p.identifier == ids.first());
        TAVREX_FUZZ_CHECK(p.identifier.size() <= 26);
        TAVREX_FUZZ_CHECK(identifierNumber(p.identifier) == p.identifier.mid(1).trimmed());
        TAVREX_FUZZ_CHECK(!identifierKindText(p.identifier.at(0)).isEmpty());

        // At least two prescription lines; the codes distinct (ignoring
        // case), each one a piece of a prescription line of the key, in
        // the order of first occurrence.
        const QStringList keyPieces = pieces.value(p.key);
        TAVREX_FUZZ_CHECK(keyPieces.size() >= 2);
        TAVREX_FUZZ_CHECK(!p.codes.isEmpty() && p.codes.size() <= maxCodesPerKey);
        QSet<QString> folded;
        qsizetype from = 0;
        for (const QString &code : p.codes) {
            TAVREX_FUZZ_CHECK(!code.isEmpty() && code.size() <= 9 && isTrimmed(code));
            TAVREX_FUZZ_CHECK(!code.contains(QLatin1Char('#')));
            TAVREX_FUZZ_CHECK(!folded.contains(code.toCaseFolded()));
            folded.insert(code.toCaseFolded());
            from = keyPieces.indexOf(code, from);
            TAVREX_FUZZ_CHECK(from >= 0);
            ++from;
        }
    }
    // Every key with two code pieces and a patient line is there.
    for (auto it = identifiers.cbegin(); it != identifiers.cend(); ++it)
        if (!it.key().isEmpty() && pieces.value(it.key()).size() >= 2)
            TAVREX_FUZZ_CHECK(seen.contains(it.key()));
}

void checkRegister(const QString &path, const QStringList &lines)
{
    const RegisterData reg = readTajRegister(path);
    TAVREX_FUZZ_CHECK(!reg.readError);
    TAVREX_FUZZ_CHECK(reg.entries.size() <= reg.lines);

    // An entry for each register line with a TAJ number and something after
    // it, in line order, each field from its columns.
    qsizetype next = 0;
    int registerLines = 0;
    int broken = 0;
    for (const QString &line : lines) {
        bool isRegister = false;
        parseRegisterLine(line, &isRegister);
        if (!isRegister)
            continue;
        ++registerLines;
        const QString taj = column(line, 9, 17);
        const QString fileNumber = column(line, 18, 22);
        const QString born = column(line, 23, 30);
        const QString name = column(line, 31, 60);
        if (taj.isEmpty() || (fileNumber.isEmpty() && born.isEmpty() && name.isEmpty()))
            continue;
        TAVREX_FUZZ_CHECK(next < reg.entries.size());
        const RegisterEntry &e = reg.entries.at(next);
        TAVREX_FUZZ_CHECK(e.taj == taj && e.fileNumber == fileNumber && e.birthDate == born && e.name == name);
        TAVREX_FUZZ_CHECK(!e.taj.isEmpty() && e.taj.size() <= 9);
        TAVREX_FUZZ_CHECK(e.fileNumber.size() <= 5 && e.birthDate.size() <= 8 && e.name.size() <= 30);
        TAVREX_FUZZ_CHECK(!(e.fileNumber.isEmpty() && e.birthDate.isEmpty() && e.name.isEmpty()));
        // Every date is shown as the register holds it, year, month and day
        // apart; one that is no calendar date is counted.
        const QString date = e.birthDateText();
        TAVREX_FUZZ_CHECK(date.isEmpty() == e.birthDate.isEmpty());
        TAVREX_FUZZ_CHECK(date.isEmpty() || date.startsWith(e.birthDate.left(4)));
        bool calendar = e.birthDate.size() == 8;
        for (const QChar c : e.birthDate)
            calendar = calendar && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        calendar = calendar && QDate(e.birthDate.left(4).toInt(), e.birthDate.mid(4, 2).toInt(), e.birthDate.mid(6, 2).toInt()).isValid();
        if (!e.birthDate.isEmpty() && !calendar)
            ++broken;
        const QChar check = tajCheckDigit(e.taj.left(8));
        TAVREX_FUZZ_CHECK(check.isNull() || (check >= QLatin1Char('0') && check <= QLatin1Char('9')));
        TAVREX_FUZZ_CHECK(!isValidTaj(e.taj) || e.taj.size() == 9);
        ++next;
    }
    TAVREX_FUZZ_CHECK(next == reg.entries.size());
    TAVREX_FUZZ_CHECK(registerLines == reg.lines);
    TAVREX_FUZZ_CHECK(broken == reg.brokenDates);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static InputFile file;
    const QByteArray bytes = tavrex::fuzz::bytes(data, size);
    const QString &path = file.write(bytes);
    const QStringList lines = readLines(path, bytes);
    checkLog(path, lines);
    checkRegister(path, lines);
    return 0;
}
