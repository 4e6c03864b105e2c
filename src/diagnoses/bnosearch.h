#pragma once
// The diagnosis search: the statements of the search as you type and of the
// diagnoses of a drug, the grid's column list and button bar, and the quiet
// period that decides when a typed text is searched.
#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace tavrex {

namespace bno {

// Fewer trimmed characters than this run no search.
inline constexpr int minSearchLength = 3;
// The quiet-period timer ticks this often; the search runs at the first tick
// more than quietMs after the last change.
inline constexpr int quietTickMs = 50;
inline constexpr int quietMs = 300;

// The search statement for a typed text: name and every synonym like
// "%" + text + "%", or the code like its first four characters + "%";
// frequent diagnoses first, then by code. "" when the trimmed text is shorter
// than minSearchLength. The text enters only through quotedStr().
// With narrowed the statement first picks the rows whose search keys (see
// searchKeysScript()) match the same patterns as GLOBs, which SQLite runs
// without calling into the layer, and applies the clause to those alone: the
// rows found are the same.
QString searchStatement(const QString &typedText, bool narrowed = false);

// SQLite text that makes the connection's search keys of the dictionary: the
// temporary table BNO_KERESO with, per diagnosis, BNO_KOD, the code folded
// (KOD) and the name and synonyms folded, one per line (KERESO), each as
// like() compares it. Run once per connection (executeNative).
QString searchKeysScript();

// The diagnoses of a drug: those linked to its ATC code (codes of at most five
// characters) and those of its TTT code.
QString drugStatement(const QString &atc, const QString &ttt);

// PREFETCH: the whole dictionary, read once so that it is cached early.
QString prefetchStatement();

// The grid's column list (tab-separated lines); the patient-information and
// frequency columns only in MSD mode.
QString gridFormat(bool msdMode);

// The button bar's lines; "Labor" only in MSD mode.
QStringList buttonLines(bool msdMode);

// What Ctrl+C copies: code, a space and name.
QString copyText(const QString &code, const QString &name);

// When the typed text is searched: each change notes its time, the timer
// ticks every quietTickMs, and the search is due at the first tick more than
// quietMs after the last change.
class QuietPeriod
{
public:
    void noteChange(qint64 nowMs) { m_lastChange = nowMs; m_pending = true; }
    // True once per change, at the first tick past the quiet period.
    bool tick(qint64 nowMs)
    {
        if (!m_pending || nowMs - m_lastChange <= quietMs)
            return false;
        m_pending = false;
        return true;
    }
    bool pending() const { return m_pending; }

private:
    qint64 m_lastChange = 0;
    bool m_pending = false;
};

} // namespace bno

} // namespace tavrex
