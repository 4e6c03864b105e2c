#pragma once
// Small file helpers the tests share.
#include <QByteArray>
#include <QFileDevice>
#include <QList>
#include <QString>
#include <QStringList>

namespace tavrex::test {

// Writes content to path, creating the missing folders; a failure fails the test.
void writeFile(const QString &path, const QByteArray &content);
// The file's bytes, or empty when it cannot be read.
QByteArray readFile(const QString &path);
struct ZipEntry {
    QString name;
    QByteArray content;
    QFileDevice::Permissions permissions = {};
};
// A real archive written with QuaZip; false when it could not be written.
bool makeZip(const QString &path, const QList<ZipEntry> &entries);

// The file's text (UTF-8), or empty when it cannot be read.
QString readText(const QString &path);
// The href values of a page's links, in order.
QStringList hrefs(const QString &html);

// Text of this month's diary file.
QString todaysDiary();

} // namespace tavrex::test
