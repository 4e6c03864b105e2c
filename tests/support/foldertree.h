#pragma once
// One digest of a folder's tree, to show that nothing in it changed.
#include <QByteArray>
#include <QString>

namespace tavrex::test {

// Every entry's relative name, permissions, time of change, link target and
// bytes, in name order. Equal digests: nothing changed.
QByteArray folderDigest(const QString &dir);

} // namespace tavrex::test
