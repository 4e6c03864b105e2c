#pragma once
// Secrets (the proxy password) live in the system keychain, never in a
// settings file. The keychain is a keeper the program sets at start
// (useSystemKeychain() in core/keychain/keychainkeeper.h, a library of its own
// so that tools that keep no secrets load neither it nor the session bus).
// Without a keeper, or where no keychain service answers (no Secret Service
// on the session bus, no session bus at all), a secret is kept in memory for
// the running session only: it is lost at exit and the user has to enter it
// again at the next start. secretsKeptForSessionOnly() tells which case
// holds, so that the settings page can say so.
//
// A value read from or written to the keeper is remembered for the rest of
// the session, so the keeper is asked at most once per secret; the first
// failure or time-out switches to session-only storage for the rest of the
// run.
#include <QString>

#include <functional>
#include <optional>

namespace tavrex {

// What keeps secrets beyond the run.
struct SecretKeeper {
    enum class Outcome { Done, NotFound, Failed };
    // Reads the secret key into *value.
    std::function<Outcome(const QString &key, QString *value)> read;
    // Writes value as the secret key; an empty value deletes it (deleting
    // what is not there is Done or NotFound, no failure).
    std::function<Outcome(const QString &key, const QString &value)> write;
};

// Sets the keeper of the run; what is already known about secrets stays.
void setSecretKeeper(const SecretKeeper &keeper);
bool hasSecretKeeper();

std::optional<QString> readSecret(const QString &key);
// An empty value deletes the secret. True when the keeper took the change
// (the value outlives this run); false when it is kept for this session only.
bool writeSecret(const QString &key, const QString &value);

// True when secrets are kept for this session only. Asks the keeper once
// when nothing has told yet.
bool secretsKeptForSessionOnly();

// Keeps secrets in memory from now on without asking the keeper (tests, and
// machines known to have no keychain).
void useSessionOnlySecrets();
// Forgets every remembered secret and what is known about the keeper, as a
// new run would (tests). The keeper itself stays.
void forgetSessionSecrets();

// How long the keychain keeper waits for one answer.
int keychainTimeoutMs();
void setKeychainTimeoutMs(int ms);

} // namespace tavrex
