#include "main/verification_due_lookup.h"

#include "records/verification_due.h"

#include <QThread>

#include <memory>

VerificationDueLookup::VerificationDueLookup(QObject* parent) : QObject(parent) {}

VerificationDueLookup::~VerificationDueLookup() {
    for (QThread* thread : std::as_const(running_)) {
        thread->wait();
        delete thread;
    }
}

void VerificationDueLookup::lookUp(const RecordsLocation& location, const QString& serial, int intervalDays,
                                   const QDate& today) {
    const int asked = ++asked_;
    auto answer = std::make_shared<std::optional<VerificationDue>>();
    QThread* thread =
        QThread::create([=] { *answer = LookUpDue(location, serial, intervalDays, today, nullptr); });
    running_ << thread;
    connect(thread, &QThread::finished, this, [this, thread, answer, asked] {
        running_.removeOne(thread);
        thread->deleteLater();
        if (asked != asked_)
            return;
        if (*answer)
            emit found(DueText(**answer), (*answer)->overdue());
        else
            emit found(QString(), false);
    });
    thread->start(QThread::LowPriority);
}

void VerificationDueLookup::clear() {
    ++asked_;
    emit found(QString(), false);
}
