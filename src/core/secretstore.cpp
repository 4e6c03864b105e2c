/*
 * Puts a per-session cache of secrets in front of a settable keeper and tracks which backend is in
 * use, all in one process-wide SecretState. readSecret and writeSecret look at the cache and then
 * settle the backend. Unknown becomes SessionOnly when no keeper has both functions. A keeper
 * answer sets Keeper, and a Failed answer sets SessionOnly. SessionOnly is never left again except
 * through forgetSessionSecrets, which resets it to Unknown.
 */
#include "core/secretstore.h"

#include <QHash>

namespace tavrex {

namespace {

enum class Backend { Unknown, Keeper, SessionOnly };

struct SecretState
{
    Backend backend = Backend::Unknown;
    int timeoutMs = 2000;
    SecretKeeper keeper;
    // Secrets known in this session; a null QString marks one known to be absent.
    QHash<QString, QString> known;
};

SecretState &state()
{
    static SecretState s;
    return s;
}

// Lower-casing makes "ProxyPassw" and "proxypassw" share one cache entry and one keeper entry.
QString normalizedKey(const QString &key)
{
    return key.toLower();
}

using Outcome = SecretKeeper::Outcome;

} // namespace

void setSecretKeeper(const SecretKeeper &keeper)
{
    state().keeper = keeper;
}

bool hasSecretKeeper()
{
    return state().keeper.read && state().keeper.write;
}

std::optional<QString> readSecret(const QString &key)
{
    SecretState &s = state();
    const QString k = normalizedKey(key);
    const auto known = s.known.constFind(k);
    if (known != s.known.constEnd()) {
        if (known->isNull())
            return std::nullopt;
        return *known;
    }
    if (s.backend == Backend::Unknown && !hasSecretKeeper())
        s.backend = Backend::SessionOnly;
    if (s.backend == Backend::SessionOnly)
        return std::nullopt;

    QString value;
    const Outcome outcome = s.keeper.read(k, &value);
    if (outcome == Outcome::Failed) {
        s.backend = Backend::SessionOnly;
        return std::nullopt;
    }
    s.backend = Backend::Keeper;
    if (outcome == Outcome::NotFound) {
        s.known.insert(k, QString());
        return std::nullopt;
    }
    // A null string in the cache means absent, so a found secret with no text is stored as empty
    // text instead.
    if (value.isNull())
        value = QLatin1String("");
    s.known.insert(k, value);
    return value;
}

bool writeSecret(const QString &key, const QString &value)
{
    SecretState &s = state();
    const QString k = normalizedKey(key);
    // The cache is updated before the keeper is asked, so the new value is readable this session
    // even if the keeper fails. An empty value is cached as null, that is, absent.
    s.known.insert(k, value.isEmpty() ? QString() : value);
    if (s.backend == Backend::Unknown && !hasSecretKeeper())
        s.backend = Backend::SessionOnly;
    if (s.backend == Backend::SessionOnly)
        return false;
    const Outcome outcome = s.keeper.write(k, value);
    s.backend = outcome == Outcome::Failed ? Backend::SessionOnly : Backend::Keeper;
    return s.backend == Backend::Keeper;
}

bool secretsKeptForSessionOnly()
{
    // The probe read settles the backend, and its result is cached under the probe key.
    if (state().backend == Backend::Unknown)
        readSecret(QStringLiteral("keychain-probe"));
    return state().backend == Backend::SessionOnly;
}

void useSessionOnlySecrets()
{
    state().backend = Backend::SessionOnly;
}

void forgetSessionSecrets()
{
    state().known.clear();
    state().backend = Backend::Unknown;
}

int keychainTimeoutMs()
{
    return state().timeoutMs;
}

void setKeychainTimeoutMs(int ms)
{
    // Values of zero or less become 1.
    state().timeoutMs = ms > 0 ? ms : 1;
}

} // namespace tavrex
