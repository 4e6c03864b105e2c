#pragma once
// The diary: the program's only log, one UTF-8 text file per calendar month.
#include <QDateTime>
#include <QString>

namespace tavrex {

// Appends one time-stamped line to diaryDir()/DiaryYYYYMM.txt. Never fails
// towards its caller: a missing folder or a locked file loses the line.
void writeDiary(const QString &message);

// The same, at a given moment (tests use it to cross a month boundary).
void writeDiaryAt(const QDateTime &when, const QString &message);

// File name of the diary of the month holding the given moment.
QString diaryFileFor(const QDateTime &when);

// Standard error line: "error." + place + " > " + message.
inline void writeDiaryError(const QString &place, const QString &message)
{
    writeDiary(QStringLiteral("error.") + place + QStringLiteral(" > ") + message);
}

} // namespace tavrex
