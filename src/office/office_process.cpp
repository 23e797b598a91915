#include "office/office_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The program folder of the LibreOffice the module was built against.
const char kSofficeBin[] = Q7300_OFFICE_PROGRAM_DIR "/soffice.bin";
// What soffice.bin returns when it wants to be started again: a first start on a new profile does.
constexpr int kRestartRequest = 81;

// A headless office checks the graphics system for seconds at every start unless its profile says it
// has run this version before; a version above any real one passes for every release. Autosave is
// off: the workbooks are hidden and short-lived, and saving recovery copies of large logs costs time.
const char kRegistrySeed[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Setup/Product"><prop oor:name="ooSetupLastVersion" oor:op="fuse"><value>99.9</value></prop></item>
<item oor:path="/org.openoffice.Office.Recovery/AutoSave"><prop oor:name="Enabled" oor:op="fuse"><value>false</value></prop></item>
</oor:items>
)";

} // namespace

OfficeProcess::OfficeProcess() = default;

OfficeProcess::~OfficeProcess() {
    kill();
    removeProfile();
}

QString OfficeProcess::seedProfile() {
    if (profile_)
        return {};
    auto profile = std::make_unique<QTemporaryDir>(
        QDir(QDir::tempPath()).filePath(QStringLiteral("q7300-office-XXXXXX")));
    if (!profile->isValid())
        return QStringLiteral("no profile folder could be made (%1)").arg(profile->errorString());
    const QString userDir = profile->filePath(QStringLiteral("user"));
    QFile seed(QDir(userDir).filePath(QStringLiteral("registrymodifications.xcu")));
    if (!QDir().mkpath(userDir) || !seed.open(QIODevice::WriteOnly) || seed.write(kRegistrySeed) < 0 ||
        !seed.flush())
        return QStringLiteral("its profile could not be written (%1)").arg(seed.errorString());
    profile_ = std::move(profile);
    return {};
}

QString OfficeProcess::launch() {
    kill();
    if (QString error = seedProfile(); !error.isEmpty())
        return error;
    // A new pipe name for every start: a client never reaches an office that is still going down.
    pipeName_ = QStringLiteral("%1_%2").arg(QFileInfo(profile_->path()).fileName()).arg(++launches_);
    const QString profileUrl = QUrl::fromLocalFile(profile_->path()).toString(QUrl::FullyEncoded);

    // Everything the child needs is made before the fork: after it, the child may only make
    // async-signal-safe calls, as other threads may hold the allocator's locks.
    std::vector<std::string> arguments{kSofficeBin,
                                       "--headless",
                                       "--invisible",
                                       "--norestore",
                                       "--nodefault",
                                       "--nolockcheck",
                                       "-env:UserInstallation=" + profileUrl.toStdString(),
                                       "--accept=pipe,name=" + pipeName_.toStdString() +
                                           ";urp;StarOffice.ComponentContext"};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    sigset_t noSignalsBlocked;
    sigemptyset(&noSignalsBlocked);
    const pid_t parent = getpid();

    const pid_t pid = fork();
    if (pid == 0) {
        // A group of its own, so that ending the office also ends whatever it started; and it dies with
        // this thread, so a crashed program leaves no office behind.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        sigprocmask(SIG_SETMASK, &noSignalsBlocked, nullptr);
        const int devNull = open("/dev/null", O_RDONLY);
        if (devNull > 0) {
            dup2(devNull, 0);
            close(devNull);
        }
        execv(kSofficeBin, argv.data());
        _exit(127);
    }
    if (pid < 0)
        return QStringLiteral("the process could not be made (%1)")
            .arg(QString::fromLocal8Bit(strerror(errno)));
    // Also from this side, so the group exists before anything signals it.
    setpgid(pid, pid);
    pid_ = pid;
    status_ = -1;
    return {};
}

bool OfficeProcess::running() {
    if (pid_ <= 0)
        return false;
    int status = 0;
    pid_t reaped;
    do {
        reaped = waitpid(pid_, &status, WNOHANG);
    } while (reaped < 0 && errno == EINTR);
    if (reaped == 0)
        return true;
    // Not this program's to wait for (something reaps children for it): there as long as it exists.
    if (reaped < 0 && errno == ECHILD && ::kill(pid_, 0) == 0)
        return true;
    // Reaped now, or already gone without a status to learn.
    ended(reaped == pid_ ? status : -1);
    return false;
}

bool OfficeProcess::askedForRestart() const {
    return status_ >= 0 && WIFEXITED(status_) && WEXITSTATUS(status_) == kRestartRequest;
}

QString OfficeProcess::endedHow() const {
    // The child's own exit code when execv fails.
    if (status_ >= 0 && WIFEXITED(status_) && WEXITSTATUS(status_) == 127)
        return QStringLiteral("%1 could not be run").arg(QString::fromLatin1(kSofficeBin));
    if (status_ >= 0 && WIFEXITED(status_))
        return QStringLiteral("it ended with exit code %1").arg(WEXITSTATUS(status_));
    if (status_ >= 0 && WIFSIGNALED(status_))
        return QStringLiteral("it was ended by signal %1").arg(WTERMSIG(status_));
    return QStringLiteral("it ended");
}

bool OfficeProcess::waitForEnd(int milliseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (running()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void OfficeProcess::kill() {
    if (!running())
        return;
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    int status = 0;
    pid_t reaped;
    do {
        reaped = waitpid(pid_, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    ended(reaped == pid_ ? status : -1);
}

void OfficeProcess::ended(int status) {
    status_ = status;
    pid_ = -1;
    // An office that did not end the orderly way leaves the socket of its pipe behind, named after the
    // user and the pipe.
    const QByteArray socketPath =
        QStringLiteral("/tmp/OSL_PIPE_%1_%2").arg(getuid()).arg(pipeName_).toLocal8Bit();
    struct stat socketStatus {};
    if (lstat(socketPath.constData(), &socketStatus) == 0 && S_ISSOCK(socketStatus.st_mode))
        unlink(socketPath.constData());
}

void OfficeProcess::removeProfile() {
    profile_.reset();
}
