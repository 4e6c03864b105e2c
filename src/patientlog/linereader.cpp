/*
 * Reads a file one line at a time and caps each line at maxLineBytes. Pure ASCII lines are decoded
 * as Latin-1. Lines after a byte order mark are decoded as UTF-8. Any other line is first tried as
 * strict UTF-8 and falls back to Windows-1250.
 */
#include "patientlog/linereader.h"

#include "core/cp1250.h"

#include <QStringDecoder>

namespace tavrex {

namespace {

bool isAscii(const QByteArray &bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

QString decodeLine(const QByteArray &bytes, bool utf8)
{
    // ASCII bytes mean the same thing in every one of these encodings, so no decoding needs to be
    // tried.
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    if (!utf8) {
        // Stateless, so each line is judged on its own. A Windows-1250 byte such as 0xE9 followed
        // by ASCII is invalid UTF-8, which sets hasError and sends the line to decodeCp1250.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(bytes);
        if (!decoder.hasError())
            return text;
        return decodeCp1250(bytes);
    }
    return QString::fromUtf8(bytes);
}

} // namespace

LineReader::LineReader(const QString &path) : m_file(path) {}

bool LineReader::open()
{
    return m_file.open(QIODevice::ReadOnly);
}

bool LineReader::next(QString *line)
{
    while (true) {
        QByteArray bytes = m_file.readLine(maxLineBytes + 1);
        // An empty read means the end of the file (or a read error).
        if (bytes.isEmpty())
            return false;
        // A piece without a newline is either cut at the limit or the file's last line; for the
        // last line atEnd() is already true and nothing is skipped.
        if (!bytes.endsWith('\n')) {
            // A longer line: skip the rest of it.
            while (!m_file.atEnd()) {
                const QByteArray rest = m_file.readLine(maxLineBytes + 1);
                if (rest.isEmpty() || rest.endsWith('\n'))
                    break;
            }
        }
        // Removes CR as well as LF, so CRLF files yield the same text.
        while (bytes.endsWith('\n') || bytes.endsWith('\r'))
            bytes.chop(1);
        // The byte order mark is looked for on the first line only; the UTF-8 choice then holds
        // for every later line.
        if (m_first) {
            m_first = false;
            if (bytes.startsWith("\xEF\xBB\xBF")) {
                m_utf8 = true;
                bytes.remove(0, 3);
            }
        }
        *line = decodeLine(bytes, m_utf8);
        return true;
    }
}

} // namespace tavrex
