#pragma once

// A stand-in for a Q-7300 meter on a pseudo-terminal: it answers the meter's line protocol, keeps a
// parameter store with live values, and can misbehave on request (lost, broken, late or split replies,
// a port that vanishes) so that the program's link handling can be exercised without hardware.

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sim {

struct SimOptions {
    bool checksums = true;
    // Password -> access level granted by a log-in on parameter 24. When empty the constructor fills the
    // meter's factory set: "4093" -> 4, "7051" -> 3, "9264" -> 1, "?" -> 0 (logs out).
    std::map<std::string, int> passwords;
    // The user password (parameter 42, "1234" unless set otherwise) grants this level.
    int userPasswordLevel = 2;
    std::string modelText = "Q-7300";
    // Holds "V" before the firmware number; the family tag in front decides which parameters the
    // program expects. Empty means the default "MK3 V5.21".
    std::string versionText;
    int paceBaud = 0; // 0 = unpaced
    // Real seconds that the zero verification countdown (parameter 268, starting at the value of 263)
    // takes to reach 0; tests shrink it.
    double zeroCountdownSeconds = 60.0;
    // Where the countdown takes its time from; empty means real time. A test hands in its own clock, so a
    // whole countdown passes without waiting for it.
    std::function<std::chrono::steady_clock::time_point()> zeroClock;
    // Recurring faults for long runs, 0 = never. They count every reply the meter makes, including those
    // another fault drops: every dropEvery-th reply is lost, every lateEvery-th leaves lateMs late, every
    // badChecksumEvery-th carries a wrong checksum, every splitEvery-th leaves in splitPieces pieces with
    // splitGapMs between them, every garbageEvery-th comes after garbageBytes, and every wrongEchoEvery-th
    // echoes the number after the one asked for.
    int dropEvery = 0;
    int lateEvery = 0;
    int lateMs = 150;
    int badChecksumEvery = 0;
    int splitEvery = 0;
    int splitPieces = 2;
    int splitGapMs = 20;
    int garbageEvery = 0;
    std::string garbageBytes = std::string("\0\xFF", 2);
    int wrongEchoEvery = 0;
    // The transcript keeps this many entries; older ones give way, so long runs stay bounded.
    std::size_t transcriptLimit = 200000;
};

struct TranscriptEntry {
    bool fromMeter = false;
    std::string bytes;  // raw, CR and checksum included
    double seconds = 0; // since the simulator was constructed
};

class MeterSimulator {
public:
    explicit MeterSimulator(SimOptions options = {});
    ~MeterSimulator(); // stops, and removes the COM link it registered
    MeterSimulator(const MeterSimulator&) = delete;
    MeterSimulator& operator=(const MeterSimulator&) = delete;

    bool start(std::string* error = nullptr);
    void stop();
    bool isRunning() const;
    std::string devicePath() const; // the pty slave path, e.g. /dev/pts/7; empty while stopped

    // Creates (replaces) the link <portDir>/COM<com> -> devicePath(), creating portDir when missing. The
    // link follows the device across disappear()/reappear() and stop()/start().
    bool registerCom(const std::string& portDir, int com, std::string* error = nullptr);
    std::string comLinkPath() const; // empty when none is registered

    // Puts the meter into a state in which it reports value for number. Live values (0, 7, 8, 9, 11, 12,
    // 15, 101, 234, 268) stay at the given text until releaseParam(); a number for the total (20) or the
    // elapsed time (21) restarts its count there; 17 sets the access level, 100 the simulation state.
    // Any text is accepted, e.g. "NaN" or "Nan" for a value the meter cannot produce.
    void setParam(int number, const std::string& value);
    void releaseParam(int number); // a pinned live value follows the meter's model again
    std::string param(int number) const;
    // A read-only parameter echoes writes but keeps its value, like a meter that refuses a setting.
    void setReadOnly(int number, bool readOnly);
    // Every setting asks for a log-in of level 1 or more before a write changes it; this raises or lowers
    // the level one setting asks for.
    void setWriteLevel(int number, int level);
    // The meter clamps what is written to number into [low, high] and keeps it in steps of step (0 = as
    // written); the filter, the pulse width and the gas percentages have such rules from the start.
    void setWriteLimits(int number, double low, double high);
    void setWriteStep(int number, double step);

    std::vector<TranscriptEntry> transcript() const;
    std::vector<std::string> received() const; // raw lines received, each with CR (and checksum when present)
    std::vector<std::string> sent() const;     // raw replies sent
    // Received lines cut before the CR, from the command letter on, e.g. "R 65" or "S 024 4093".
    std::vector<std::string> receivedCommands() const;
    void clearTranscript();

    // Faults; each applies to the next count replies (0 cancels, a negative count lasts until cancelled)
    // and may be changed while running. Setting a fault again replaces it, its target included.
    //
    // toCommand aims a fault at the replies to one command; only those count, the others pass untouched.
    // Empty, it aims at every reply. Otherwise it is a letter, optionally followed by a blank and a
    // parameter number, and for a write optionally by a blank and the value: "S" (every write), "R 20"
    // (reads of the total), "S 57 2" (the reset action). The number compares by value, so "S 57" matches
    // "S 057 2" but not "S 570 1"; a value must equal the command's whole value ("S 57 1" does not match
    // "S 57 173"). The command is taken as received, up to its CR. A text of another form throws
    // std::invalid_argument.
    void dropReplies(int count, const std::string& toCommand = {});
    void corruptChecksum(int count, const std::string& toCommand = {});
    void splitReplies(int count, int pieces, int gapMs, const std::string& toCommand = {});
    void delayReplies(int count, int delayMs, const std::string& toCommand = {});
    void garbageBefore(int count, const std::string& bytes, const std::string& toCommand = {});
    // Echoes the number after the one asked for.
    void wrongEcho(int count, const std::string& toCommand = {});
    // Answers with the echo and the blank before the value, but without the value ("R 12 "), as a meter
    // does for a parameter it has nothing to report for. setParam(number, "") gives the bare echo instead.
    void valuelessReplies(int count, const std::string& toCommand = {});
    void setSilent(bool silent);
    // The meter stops answering at the first command that matches toCommand (a form as above), as one
    // whose power fails in the middle of a long job: neither that command nor any after it gets a reply or
    // changes anything, until setSilent(false).
    void goSilentAt(const std::string& toCommand);
    // 0 = unpaced. Every reply to a command handled after the call returns goes out at the new rate, the
    // command's own wire time included; a reply already leaving continues at the new pace.
    void setPacingBaud(int baud);
    void setChecksums(bool on);

    // Calls hook on the meter's own thread each time a command that matches toCommand (a form as above)
    // arrives, with its letter and number ("R 15"), before the meter acts on it; the reply waits until hook
    // returns. A test uses it to look at the program at the moment a command is on the wire, or to change
    // the meter then, instead of hoping a timer lands there. The hook may call this simulator's other
    // members. An empty hook cancels.
    void onCommand(const std::string& toCommand, std::function<void(const std::string& command)> hook);

    // The port vanishes (the pty is closed; the COM link dangles) and comes back on a new pty.
    void disappear();
    bool reappear(std::string* error = nullptr);

    // The sensor fails: the status word (106) reports the bridge shut down and the sensor out of range
    // on top of whatever it holds, until the sensor is well again.
    void failSensor(bool failed);

    int accessLevel() const;
    bool simulationRunning() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Two uppercase hex digits: the XOR of all bytes up to and including the first CR.
std::string checksumOf(const std::string& line);

// One line per entry, "<seconds> <meter|host> <bytes>", with CR written as \r and other control bytes
// as \xNN, for a transcript file a person can read.
std::string formatTranscript(const std::vector<TranscriptEntry>& entries);

} // namespace sim
