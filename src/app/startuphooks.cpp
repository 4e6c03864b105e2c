/*
 * Keeps a single process-wide StartupHooks table; it is created on first use and shared by
 * reference.
 */
#include "app/startuphooks.h"

namespace tavrex {

StartupHooks &startupHooks()
{
    static StartupHooks hooks;
    return hooks;
}

} // namespace tavrex
