#include "platform/secret_keyring.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace {

// Long enough for a keyring that starts on the first question, short enough that a session without one
// does not hold up the program.
constexpr int kAnswerWaitMs = 5000;

// Runs the job and waits for its end. A job that ended is the caller's to delete; one that did not end in
// time is left to end, and delete itself, on its own (null is returned then).
template <typename Job> std::unique_ptr<Job> RunToEnd(Job* job) {
    job->setAutoDelete(false);
    QEventLoop wait;
    bool ended = false;
    QObject::connect(job, &QKeychain::Job::finished, &wait, [&] {
        ended = true;
        wait.quit();
    });
    QTimer::singleShot(kAnswerWaitMs, &wait, &QEventLoop::quit);
    job->start();
    if (!ended)
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    if (!ended) {
        job->setAutoDelete(true);
        return nullptr;
    }
    return std::unique_ptr<Job>(job);
}

} // namespace

DesktopKeyring::DesktopKeyring(QString service) : service_(std::move(service)) {}

Keyring::Lookup DesktopKeyring::read(const QString& key) {
    auto* started = new QKeychain::ReadPasswordJob(service_);
    started->setKey(key);
    started->setInsecureFallback(false); // the keyring or nothing: the caller has its own fallback
    Lookup lookup;
    const auto job = RunToEnd(started);
    if (!job)
        return lookup;
    switch (job->error()) {
    case QKeychain::NoError:
        lookup.state = Lookup::State::Found;
        lookup.secret = job->textData();
        break;
    case QKeychain::EntryNotFound:
        lookup.state = Lookup::State::Absent;
        break;
    default:
        break;
    }
    return lookup;
}

bool DesktopKeyring::write(const QString& key, const QString& secret) {
    auto* started = new QKeychain::WritePasswordJob(service_);
    started->setKey(key);
    started->setInsecureFallback(false);
    started->setTextData(secret);
    const auto job = RunToEnd(started);
    return job && job->error() == QKeychain::NoError;
}
