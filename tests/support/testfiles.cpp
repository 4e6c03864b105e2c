/*
 * File helpers shared by the tests: writing and reading bytes, reading UTF-8 text, building zip
 * archives with QuaZip, collecting link targets, and reading the current diary. readFile is the
 * base of readText and todaysDiary.
 */
#include "support/testfiles.h"

#include "core/diary.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace tavrex::test {

bool makeZip(const QString &path, const QList<ZipEntry> &entries)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const ZipEntry &e : entries) {
        QuaZipNewInfo info(e.name);
        // Zero permissions leave QuaZip's default for the entry.
        if (e.permissions)
            info.setPermissions(e.permissions);
        QuaZipFile file(&zip);
        // Each entry goes through its own QuaZipFile; the first failure returns false at once,
        // leaving a partial archive.
        if (!file.open(QIODevice::WriteOnly, info))
            return false;
        file.write(e.content);
        file.close();
        if (file.getZipError() != 0)
            return false;
    }
    zip.close();
    // The error is read after close so that a failure while finishing the archive is caught.
    return zip.getZipError() == 0;
}

QString readText(const QString &path)
{
    return QString::fromUtf8(readFile(path));
}

QStringList hrefs(const QString &html)
{
    QStringList out;
    // Matches only double-quoted values with "=" directly after href; <a href="x.html"> gives
    // "x.html", a single-quoted value is missed.
    static const QRegularExpression re(QStringLiteral("href=\"([^\"]*)\""));
    for (auto it = re.globalMatch(html); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

void writeFile(const QString &path, const QByteArray &content)
{
    // The mkpath result is not checked; a missing folder shows up as the open failure below.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing file and an empty file both give an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString todaysDiary()
{
    // diaryFileFor picks the diary file from the current date and time.
    return QString::fromUtf8(readFile(diaryFileFor(QDateTime::currentDateTime())));
}

} // namespace tavrex::test
