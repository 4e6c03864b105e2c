#pragma once
// The system keychain (QtKeychain: the Secret Service on the session bus, the
// Windows credential store) as the keeper of secrets (core/secretstore.h).
// A library of its own: only programs that keep secrets link it.
//
// Every keychain call runs a local event loop bounded by keychainTimeoutMs();
// only the thread of the application object talks to the keychain (any other
// call fails, and the store then keeps secrets for the session only).
namespace tavrex {

void useSystemKeychain();

} // namespace tavrex
