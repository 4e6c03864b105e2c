#include "core/secretstore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHash>
#include <QThread>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace tavrex {

namespace {

const QString kService = QStringLiteral("Tavrex");

enum class Backend { Unknown, Keychain, SessionOnly };

struct SecretState
{
    Backend backend = Backend::Unknown;
    int timeoutMs = 2000;
    // Secrets known in this session; a null QString marks one known to be absent.
    QHash<QString, QString> known;
};

SecretState &state()
{
    static SecretState s;
    return s;
}

QString normalizedKey(const QString &key)
{
    return key.toLower();
}

enum class Outcome { Done, NotFound, Failed };

// Runs one keychain job to its end or to the time-out, and gives the text of a
// read job in text. After a time-out the job deletes itself whenever the
// keychain finally answers.
Outcome runJob(QKeychain::Job *job, QString *text = nullptr)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        delete job;
        return Outcome::Failed;
    }
    job->setAutoDelete(false);
    bool finished = false;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&finished, &loop] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(state().timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        job->setAutoDelete(true);
        return Outcome::Failed;
    }
    Outcome outcome = Outcome::Failed;
    if (job->error() == QKeychain::NoError) {
        outcome = Outcome::Done;
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(job); read && text)
            *text = read->textData();
    } else if (job->error() == QKeychain::EntryNotFound) {
        outcome = Outcome::NotFound;
    }
    job->deleteLater();
    return outcome;
}

} // namespace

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
    if (s.backend == Backend::SessionOnly)
        return std::nullopt;

    auto *job = new QKeychain::ReadPasswordJob(kService);
    job->setKey(k);
    QString value;
    const Outcome outcome = runJob(job, &value);
    if (outcome == Outcome::Failed) {
        s.backend = Backend::SessionOnly;
        return std::nullopt;
    }
    s.backend = Backend::Keychain;
    if (outcome == Outcome::NotFound) {
        s.known.insert(k, QString());
        return std::nullopt;
    }
    if (value.isNull())
        value = QLatin1String("");
    s.known.insert(k, value);
    return value;
}

bool writeSecret(const QString &key, const QString &value)
{
    SecretState &s = state();
    const QString k = normalizedKey(key);
    s.known.insert(k, value.isEmpty() ? QString() : value);
    if (s.backend == Backend::SessionOnly)
        return false;
    Outcome outcome;
    if (value.isEmpty()) {
        auto *job = new QKeychain::DeletePasswordJob(kService);
        job->setKey(k);
        outcome = runJob(job);
    } else {
        auto *job = new QKeychain::WritePasswordJob(kService);
        job->setKey(k);
        job->setTextData(value);
        outcome = runJob(job);
    }
    // Deleting what is not there is no failure.
    s.backend = outcome == Outcome::Failed ? Backend::SessionOnly : Backend::Keychain;
    return s.backend == Backend::Keychain;
}

bool secretsKeptForSessionOnly()
{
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
    state().timeoutMs = ms > 0 ? ms : 1;
}

} // namespace tavrex
