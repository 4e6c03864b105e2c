#include "patientlog/patientfiles.h"

#include "core/appdirs.h"

#include <QFile>

namespace tavrex {

bool writePatientFile(const QString &path, const QByteArray &bytes, QString *error)
{
    // The file is made owner-only before the data goes in.
    QFile::remove(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        file.close();
        file.remove();
        return false;
    }
    file.close();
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
