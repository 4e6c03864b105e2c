/*
 * Calls write() on the unwritten tail until the whole buffer is written, returning false once a
 * call writes nothing or fails.
 */
#include "core/filewrite.h"

namespace tavrex {

bool writeWhole(QFileDevice &file, const QByteArray &data)
{
    qint64 done = 0;
    while (done < data.size()) {
        const qint64 n = file.write(data.constData() + done, data.size() - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace tavrex
