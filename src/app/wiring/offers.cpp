#include "app/wiring/offers.h"

#include "app/startuphooks.h"
#include "core/lifecycle.h"
#include "offers/windows/offershost.h"

namespace tavrex {

void wireOffers()
{
    // The question dialog is created during start-up; the offers window
    // itself only when a host opens it.
    startupHooks().createOffersQuestion = [] { createOffersQuestion(); };
    ShutdownHooks &shutdown = shutdownHooks();
    shutdown.offersWindowExists = [] { return offersWindow() != nullptr; };
    shutdown.closeOffersClient = [] { closeOffersWindow(); };
}

} // namespace tavrex
