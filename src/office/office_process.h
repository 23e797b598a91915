#pragma once

#include <QString>

#include <memory>
#include <sys/types.h>

class QTemporaryDir;

// The soffice.bin process the module drives: its private profile, its start in a process group of its
// own, and its end. Used from the worker thread only: the process gets a parent-death signal, and that
// signal follows the thread that started it.
class OfficeProcess {
public:
    OfficeProcess();
    // Ends a running process and removes the profile.
    ~OfficeProcess();
    OfficeProcess(const OfficeProcess&) = delete;
    OfficeProcess& operator=(const OfficeProcess&) = delete;

    // Starts soffice.bin listening on a pipe of a new name: an empty text, or why it could not start.
    QString launch();
    // The pipe the last launch listens on.
    const QString& pipeName() const { return pipeName_; }
    // True until the process has ended; reaps it once it has.
    bool running();
    // Once it has ended by itself: whether it asked to be started again, as the first start on a new
    // profile does.
    bool askedForRestart() const;
    // How it ended, in words for the user.
    QString endedHow() const;
    // Waits up to the given time for the process to end by itself; true when it has.
    bool waitForEnd(int milliseconds);
    // Ends the process and whatever it started at once, and reaps it.
    void kill();
    // Removes the profile; the next launch seeds a new one.
    void removeProfile();

private:
    QString seedProfile();
    // Records how the process ended, once it has been reaped.
    void ended(int status);

    std::unique_ptr<QTemporaryDir> profile_;
    QString pipeName_;
    int launches_ = 0;
    pid_t pid_ = -1;
    // The wait status once the process has been reaped; -1 when it could not be learnt.
    int status_ = -1;
};
