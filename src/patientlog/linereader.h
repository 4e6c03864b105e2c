#pragma once
// Streams the lines of a text file from Windows software: Windows-1250, or
// UTF-8 when the file starts with a byte order mark (a line that is valid
// UTF-8 with non-ASCII bytes is read as UTF-8 too). Only the first
// maxLineBytes bytes of a line are decoded; the rest of a longer line (a
// binary file without line breaks) is skipped, so memory stays small.
#include <QFile>
#include <QString>

namespace tavrex {

class LineReader {
public:
    static constexpr qint64 maxLineBytes = 4096;

    explicit LineReader(const QString &path);
    bool open();
    QString errorString() const { return m_file.errorString(); }
    // The next line without its line break; false at the end.
    bool next(QString *line);

private:
    QFile m_file;
    bool m_utf8 = false;
    bool m_first = true;
};

} // namespace tavrex
