#include "main/verification_due_lookup.h"

#include "records/verification_due.h"

#include <QThread>

#include <memory>

VerificationDueLookup::VerificationDueLookup(QObject* parent) : QObject(parent) {}

VerificationDueLookup::~VerificationDueLookup() {
    if (thread_) {
        thread_->wait();
        delete thread_;
    }
}

void VerificationDueLookup::lookUp(const RecordsLocation& location, const QString& serial, int intervalDays,
                                   const QDate& today) {
    // One look-up at a time: a burst of records (a restore writes a hundred) asks again once, when the one
    // under way has answered.
    waiting_ = Question{location, serial, intervalDays, today};
    if (!thread_)
        startWaiting();
}

void VerificationDueLookup::clear() {
    waiting_.reset();
    told_ = false;
    emit found(QString(), false);
}

void VerificationDueLookup::startWaiting() {
    const Question question = *waiting_;
    waiting_.reset();
    told_ = true;
    auto answer = std::make_shared<std::optional<VerificationDue>>();
    thread_ = QThread::create([question, answer] {
        *answer =
            LookUpDue(question.location, question.serial, question.intervalDays, question.today, nullptr);
    });
    connect(thread_, &QThread::finished, this, [this, answer] {
        thread_->deleteLater();
        thread_ = nullptr;
        if (waiting_) {
            startWaiting();
            return;
        }
        // A clear() since the question was asked: its answer is no longer wanted.
        if (!told_)
            return;
        if (*answer)
            emit found(DueText(**answer), (*answer)->overdue());
        else
            emit found(QString(), false);
    });
    thread_->start(QThread::LowPriority);
}
