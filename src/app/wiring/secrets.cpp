/*
 * Switches secret storage to the system keychain whenever the wiring runs.
 */
#include "app/wiring/secrets.h"

#include "core/keychain/keychainkeeper.h"

namespace tavrex {

void wireSecrets()
{
    useSystemKeychain();
}

} // namespace tavrex
