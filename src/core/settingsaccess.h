#pragma once
// The settings accessors used by start-up. They come from core/settings.h;
// until that store is part of the build, a session-only stand-in with the
// same names keeps start-up working (core/settingsfallback.h).
#if __has_include("core/settings.h")
#include "core/settings.h"
#else
#include "core/settingsfallback.h"
#endif
