#pragma once
// Windows-1250 (Central European) code page: the single-byte text of the
// files exchanged with Windows software.
//
// Every one of the 256 bytes decodes to exactly one character. The five bytes
// the code page leaves undefined (0x81, 0x83, 0x88, 0x90, 0x98) decode to the
// C1 control of the same number (U+0081 ...), as Windows itself does, so that
// any byte string survives a decode/encode round trip unchanged.
// Encoding turns every character the code page lacks into "?" (a character
// outside the Basic Multilingual Plane gives one "?", not two).
#include <QByteArray>
#include <QChar>
#include <QString>

namespace tavrex {

QString decodeCp1250(const QByteArray &bytes);
QByteArray encodeCp1250(const QString &text);

// The character of one byte.
QChar cp1250ToUnicode(unsigned char byte);
// True when the code page holds the character (so that encoding keeps it).
bool isCp1250Char(QChar c);

// Text of a file or a stream whose encoding is not declared: UTF-8 (a leading
// byte order mark is dropped) when the bytes are valid UTF-8, Windows-1250
// otherwise.
QString decodeUtf8OrCp1250(const QByteArray &bytes);

} // namespace tavrex
