#pragma once
// Secrets (the proxy password) live in the system keychain through QtKeychain,
// never in a settings file. Where no keychain service answers (no Secret
// Service on the session bus, no session bus at all), a secret is kept in
// memory for the running session only: it is lost at exit and the user has to
// enter it again at the next start. secretsKeptForSessionOnly() tells which
// case holds, so that the settings page can say so.
//
// A value read from or written to the keychain is remembered for the rest of
// the session, so the keychain is asked at most once per secret; every
// keychain call runs a local event loop bounded by keychainTimeoutMs(), and
// the first failure or time-out switches to session-only storage for the rest
// of the run. Only the thread of the application object talks to the keychain.
#include <QString>

#include <optional>

namespace tavrex {

std::optional<QString> readSecret(const QString &key);
// An empty value deletes the secret. True when the keychain took the change
// (the value outlives this run); false when it is kept for this session only.
bool writeSecret(const QString &key, const QString &value);

// True when secrets are kept for this session only. Asks the keychain once
// when nothing has told yet.
bool secretsKeptForSessionOnly();

// Keeps secrets in memory from now on without asking the keychain (tests, and
// machines known to have no keychain).
void useSessionOnlySecrets();
// Forgets every remembered secret and what is known about the keychain, as a
// new run would (tests).
void forgetSessionSecrets();

int keychainTimeoutMs();
void setKeychainTimeoutMs(int ms);

} // namespace tavrex
