#pragma once
// The patient-traffic log of a practice's software and its full TAJ register
// report: fixed-column text (Windows-1250; a file with a UTF-8 byte order
// mark is read as UTF-8).
//
// Log lines (columns from 1): 1-5 record type ("B_300" patient, "B_303"
// prescription), 9-16 record key, 17-42 patient identifier (kind character,
// then the number), 41-49 TTT code of a prescription. Other lines are ignored.
//
// The reader streams the file twice and keeps only what the analysis needs,
// so its memory grows with the number of patients, never with the file size.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tavrex {

// One patient to check: the identifier as the log writes it (kind character
// and number) and the patient's distinct prescription codes in log order.
struct LogPatient {
    QString key;
    QString identifier;
    QStringList codes;
};

struct PatientLogData {
    QList<LogPatient> patients; // first patient line of each key, in log order
    bool readError = false;     // the file could not be opened or read
    QString error;
    int truncatedKeys = 0;      // keys whose codes were cut at maxCodesPerKey
};

// The most distinct codes kept for one record key (a real year holds far
// fewer; a damaged file must not make one check quadratic in its size).
constexpr int maxCodesPerKey = 400;

// The patients of a log in compact form, for logs of any size: each distinct
// code text is held once and each patient's codes as numbers, so memory
// follows the number of patients and distinct codes. patient(i) gives the
// patient as readPatientLog() would list it.
class CompactPatientLog {
public:
    bool readError = false;
    QString error;
    int truncatedKeys = 0;

    qsizetype size() const { return qsizetype(m_patients.size()); }
    bool isEmpty() const { return m_patients.empty(); }
    LogPatient patient(qsizetype index) const;

private:
    friend CompactPatientLog readCompactPatientLog(const QString &, const std::function<bool()> &);
    struct Patient {
        int key;
        QString identifier;
    };
    QStringList m_codeTexts;               // code number -> text
    std::vector<QString> m_keyTexts;        // key number -> text
    std::vector<std::vector<int>> m_codes;  // key number -> code numbers, log order
    std::vector<Patient> m_patients;        // log order
};

// Reads the log. Keys with a single prescription line are dropped; a patient
// line is kept when its key has at least two prescription lines. cancelled
// (optional) is polled between lines.
CompactPatientLog readCompactPatientLog(const QString &path, const std::function<bool()> &cancelled = {});
// The same as a list of patients.
PatientLogData readPatientLog(const QString &path, const std::function<bool()> &cancelled = {});

// The identifier's kind (its first character) in the report's words.
QString identifierKindText(QChar kind);
// The number of an identifier (after the kind character).
QString identifierNumber(const QString &identifier);

// One line of the register: only lines that, trimmed and upper-cased, begin
// with "BK_1011". Columns: 9-17 TAJ number, 18-22 file number, 23-30 birth
// date (YYYYMMDD), 31-60 name; each trimmed.
struct RegisterEntry {
    QString taj;
    QString fileNumber;
    QString birthDate; // as written in the file
    QString name;
    // The digits as "YYYY.MM.DD" whatever they are (a month or day of "00"
    // stays), or "" without a birth date.
    QString birthDateText() const;
};

struct RegisterData {
    QList<RegisterEntry> entries; // lines with a TAJ number and something after it (and wanted)
    int usable = 0;               // such lines, wanted or not
    int lines = 0;                // BK_1011 lines read
    int brokenDates = 0;          // entries whose birth date is not a calendar date
    bool readError = false;
    QString error;
};

// wanted (optional) keeps only the entries whose TAJ number it accepts; the
// others are counted, not kept, so that a register of any length takes memory
// only for the patients asked about.
RegisterData readTajRegister(const QString &path, const std::function<bool(const QString &taj)> &wanted = {});
RegisterEntry parseRegisterLine(const QString &line, bool *isRegisterLine = nullptr);

// The TAJ check digit rule: nine digits; the first eight weighted 3, 7, 3, 7,
// ... sum, modulo 10, is the ninth.
bool isValidTaj(const QString &taj);
// The ninth digit for eight digits ('\0' when they are not eight digits).
QChar tajCheckDigit(const QString &firstEight);

} // namespace tavrex
