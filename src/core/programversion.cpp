/*
 * Gives the build's TAVREX_VERSION macro as a string.
 */
#include "core/programversion.h"

namespace tavrex {

QString programVersion()
{
    return QStringLiteral(TAVREX_VERSION);
}

} // namespace tavrex
