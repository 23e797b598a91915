#pragma once

// The meter's end of a pseudo-terminal, and the COM link that names it.

#include <string>

namespace sim {

class PtyDevice {
public:
    PtyDevice() = default;
    ~PtyDevice() { close(); }
    PtyDevice(const PtyDevice&) = delete;
    PtyDevice& operator=(const PtyDevice&) = delete;

    // A new pty whose master is non-blocking and whose slave is raw (no echo, no CR translation).
    bool open(std::string* error);
    void close();
    bool isOpen() const { return master_ >= 0; }
    int master() const { return master_; }
    const std::string& slavePath() const { return slavePath_; }

private:
    int master_ = -1;
    // Held open so the master never sees a hang-up while no client has the port open, and so the raw
    // settings outlive each client.
    int slave_ = -1;
    std::string slavePath_;
};

// Creates dir and its missing parents.
bool makeDirectories(const std::string& dir, std::string* error);
// Points linkPath at target, replacing whatever was there in one step.
bool pointLink(const std::string& linkPath, const std::string& target, std::string* error);
// Removes linkPath when it is a link.
void removeLink(const std::string& linkPath);

} // namespace sim
