// Reading the generator's tab-separated data files.
#pragma once

#include <QString>
#include <QStringList>

namespace tavrex::sampledb {

// Every line that is neither empty nor a "#" comment, split at tabs. A missing
// file throws GeneratorError. Rows shorter than minFields are padded with ''.
QList<QStringList> readTsv(const QString &path, int minFields = 0);

} // namespace tavrex::sampledb
