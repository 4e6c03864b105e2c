/*
 * Computes a hex SHA-256 over a whole tree, hidden and system entries included. Relative paths are
 * gathered recursively and sorted, so the walk order cannot change the result. Each entry then
 * adds its name, its permission bits and its modification time in milliseconds, followed by a
 * link's target or a readable file's bytes.
 */
#include "support/foldertree.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace tavrex::test {

QByteArray folderDigest(const QString &dir)
{
    QStringList names;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(dir).relativeFilePath(it.next());
    names.sort();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &name : names) {
        const QFileInfo info(QDir(dir).filePath(name));
        hash.addData(name.toUtf8() + '\0' + QByteArray::number(int(info.permissions())) + '\0'
                     + QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + '\0');
        if (info.isSymLink()) {
            hash.addData("link " + info.symLinkTarget().toUtf8());
        } else if (info.isFile()) {
            QFile f(info.filePath());
            if (f.open(QIODevice::ReadOnly))
                hash.addData(&f);
        }
        hash.addData("\0");
    }
    return hash.result().toHex();
}

} // namespace tavrex::test
