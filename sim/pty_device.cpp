/*
 * Opens a pseudo-terminal pair and handles the folders and symbolic links that give its slave side
 * a name. open() works on local descriptors and stores them in the object only after the last step
 * that can fail, so a failed open leaves the object closed. The free functions keep no state;
 * those that can fail return false and fill the optional error text from errno.
 */
#include "sim/pty_device.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

// Returns false so that callers can pass the result straight on.
bool fail(std::string* error, const std::string& what) {
    if (error)
        *error = what + ": " + std::strerror(errno);
    return false;
}

} // namespace

bool PtyDevice::open(std::string* error) {
    close();
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        return fail(error, "posix_openpt");
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        // The text is built before close(), which may overwrite errno.
        const bool result = fail(error, "grantpt/unlockpt");
        ::close(master);
        return result;
    }
    char name[128];
    if (::ptsname_r(master, name, sizeof name) != 0) {
        const bool result = fail(error, "ptsname");
        ::close(master);
        return result;
    }
    const int slave = ::open(name, O_RDWR | O_NOCTTY);
    if (slave < 0) {
        const bool result = fail(error, std::string("open ") + name);
        ::close(master);
        return result;
    }
    termios settings{};
    if (::tcgetattr(slave, &settings) == 0) {
        ::cfmakeraw(&settings);
        ::cfsetispeed(&settings, B115200);
        ::cfsetospeed(&settings, B115200);
        ::tcsetattr(slave, TCSANOW, &settings);
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    master_ = master;
    slave_ = slave;
    slavePath_ = name;
    return true;
}

void PtyDevice::close() {
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
    slave_ = master_ = -1;
    slavePath_.clear();
}

bool makeDirectories(const std::string& dir, std::string* error) {
    if (dir.empty())
        return true;
    std::string path;
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        // For "/a/b" the prefixes tried are "/a" and "/a/b". Searching from pos + 1 skips a
        // leading slash, and npos makes substr take the whole text and then ends the loop.
        pos = dir.find('/', pos + 1);
        path = dir.substr(0, pos);
        if (path.empty())
            continue;
        // EEXIST is also reported for a plain file, so the stat below checks that the full path is
        // a folder.
        if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
            return fail(error, "mkdir " + path);
    }
    struct stat info {};
    if (::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return fail(error, "not a folder: " + dir);
    return true;
}

bool pointLink(const std::string& linkPath, const std::string& target, std::string* error) {
    // The pid keeps two running processes from using the same temporary name; the unlink clears a
    // leftover from an earlier process with that pid.
    const std::string temporary = linkPath + ".new" + std::to_string(::getpid());
    ::unlink(temporary.c_str());
    if (::symlink(target.c_str(), temporary.c_str()) != 0)
        return fail(error, "symlink " + linkPath);
    // The temporary link lies in the same folder, so rename() swaps it in atomically: a client
    // opening linkPath finds the old target or the new one, never a gap.
    if (::rename(temporary.c_str(), linkPath.c_str()) != 0) {
        const bool result = fail(error, "rename " + linkPath);
        ::unlink(temporary.c_str());
        return result;
    }
    return true;
}

void removeLink(const std::string& linkPath) {
    struct stat info {};
    // lstat() looks at the link itself, so a dangling link is still removed while a regular file
    // of that name stays.
    if (!linkPath.empty() && ::lstat(linkPath.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
        ::unlink(linkPath.c_str());
}

} // namespace sim
