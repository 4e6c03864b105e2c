#include "patientlog/patientfiles.h"

#include "core/appdirs.h"
#include "core/filewrite.h"

#include <QFile>
#include <QSaveFile>

namespace tavrex {

bool writePatientFile(const QString &path, const QByteArray &bytes, QString *error)
{
    // Written to a new owner-only file that takes the name only once it is
    // whole on disk: a full disk or a crash leaves the previous file as it
    // was and nothing half-written under the name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!writeWhole(file, bytes) || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

QStringList patientWorkFiles()
{
    const QString dir = tempDir();
    return {dir + QLatin1String(patientfiles::reportPage), dir + QLatin1String(patientfiles::mergedPage),
            dir + QLatin1String(patientfiles::workFile)};
}

void removePatientWorkFiles()
{
    for (const QString &path : patientWorkFiles())
        QFile::remove(path);
}

} // namespace tavrex
