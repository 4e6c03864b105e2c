/*
 * Appends time-stamped lines to a UTF-8 diary file chosen by the month of the given moment;
 * writeDiary stamps the current time.
 */
#include "core/diary.h"

#include "core/appdirs.h"

#include <QFile>

namespace tavrex {

QString diaryFileFor(const QDateTime &when)
{
    return diaryDir() + QStringLiteral("Diary") + when.toString(QStringLiteral("yyyyMM"))
           + QStringLiteral(".txt");
}

// Any failure, whether a failed open or an exception, silently drops the line; every line ends in
// CRLF whatever the platform.
void writeDiaryAt(const QDateTime &when, const QString &message)
{
    try {
        QFile file(diaryFileFor(when));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        const QString line = when.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"))
                             + QStringLiteral(" -> ") + message + QStringLiteral("\r\n");
        file.write(line.toUtf8());
        file.close();
    } catch (...) {
        // The diary never fails towards its caller.
    }
}

void writeDiary(const QString &message)
{
    writeDiaryAt(QDateTime::currentDateTime(), message);
}

} // namespace tavrex
