#include "core/faultpoint.h"

#include <QByteArray>
#include <QtGlobal>

#include <csignal>
#include <cstdlib>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace tavrex {

void faultPoint(const char *name)
{
    // Read on every call: a test sets it for one child process only.
    const char *wanted = std::getenv("TAVREX_FAULT_AT");
    if (!wanted || qstrcmp(wanted, name) != 0)
        return;
#ifdef Q_OS_UNIX
    ::kill(::getpid(), SIGKILL);
#endif
    std::abort();
}

} // namespace tavrex
