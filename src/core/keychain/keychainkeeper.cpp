/*
 * Plugs the system keychain into the secret store: useSystemKeychain hands setSecretKeeper a
 * reader and a writer. Each builds one QtKeychain job under the service name kService and passes
 * it to runJob. runJob drives the job synchronously in a local event loop bounded by
 * keychainTimeoutMs(), then maps the job's error to Done, NotFound or Failed.
 */
#include "core/keychain/keychainkeeper.h"

#include "core/secretstore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace tavrex {

namespace {

const QString kService = QStringLiteral("Tavrex");

using Outcome = SecretKeeper::Outcome;

// Runs one keychain job to its end or to the time-out, and gives the text of a
// read job in text. After a time-out the job deletes itself whenever the
// keychain finally answers.
Outcome runJob(QKeychain::Job *job, QString *text = nullptr)
{
    QCoreApplication *app = QCoreApplication::instance();
    // Keychain jobs are driven only from the application's thread here, so with no application
    // object or on any other thread the job is freed without being started, and the call fails.
    if (!app || QThread::currentThread() != app->thread()) {
        delete job;
        return Outcome::Failed;
    }
    // Auto-delete is off so the job stays alive after finished, and its error and text can still
    // be read below.
    job->setAutoDelete(false);
    bool finished = false;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&finished, &loop] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(keychainTimeoutMs(), &loop, &QEventLoop::quit);
    job->start();
    // A job that already finished inside start() needs no loop.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        // The job is still pending here; auto-delete lets it free itself when it finishes instead
        // of being deleted now.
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

Outcome readFromKeychain(const QString &key, QString *value)
{
    auto *job = new QKeychain::ReadPasswordJob(kService);
    job->setKey(key);
    return runJob(job, value);
}

Outcome writeToKeychain(const QString &key, const QString &value)
{
    // An empty value removes the keychain entry rather than storing empty text.
    if (value.isEmpty()) {
        auto *job = new QKeychain::DeletePasswordJob(kService);
        job->setKey(key);
        return runJob(job);
    }
    auto *job = new QKeychain::WritePasswordJob(kService);
    job->setKey(key);
    job->setTextData(value);
    return runJob(job);
}

} // namespace

void useSystemKeychain()
{
    setSecretKeeper({readFromKeychain, writeToKeychain});
}

} // namespace tavrex
