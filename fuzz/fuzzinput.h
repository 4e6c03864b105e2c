#pragma once
// What the fuzz targets share: the input as bytes or as text.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace tavrex::fuzz {

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The input as UTF-8 text (invalid sequences become U+FFFD).
inline QString text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Stops the fuzzer at a broken promise of the code under test.
#define TAVREX_FUZZ_CHECK(condition)                                                                   \
    do {                                                                                               \
        if (!(condition))                                                                              \
            __builtin_trap();                                                                          \
    } while (false)

} // namespace tavrex::fuzz
