#pragma once

#include "records/records_location.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <optional>

class QThread;

// Reads the connected meter's due day from the store on a thread of its own, so a store out of reach never
// holds up the window. One look-up runs at a time; only the newest question's answer is told.
class VerificationDueLookup : public QObject {
    Q_OBJECT
public:
    explicit VerificationDueLookup(QObject* parent = nullptr);
    // Waits for a look-up still reading.
    ~VerificationDueLookup() override;

    void lookUp(const RecordsLocation& location, const QString& serial, int intervalDays, const QDate& today);
    // Forgets what a look-up under way will find.
    void clear();

signals:
    // The status line's text ("zero verification due in 12 days"), empty when there is nothing to say.
    void found(const QString& text, bool overdue);

private:
    struct Question {
        RecordsLocation location;
        QString serial;
        int intervalDays = 0;
        QDate today;
    };
    void startWaiting();

    QThread* thread_ = nullptr;
    std::optional<Question> waiting_; // asked while a look-up was under way
    bool told_ = false;               // the look-up under way is still wanted
};
