/*
 * Runs the simulated meter behind a pseudo-terminal. One I/O thread reads bytes, cuts them into
 * command lines, has the model answer each, bends the reply according to the faults in force and
 * queues it for paced writing. Callers on other threads reach the model, faults, hook and
 * transcript through one mutex, while a second one orders starting, stopping and link changes.
 * Where both are needed, the lifecycle mutex is taken first, and the I/O thread takes only the
 * state mutex, so it can be joined while a caller holds the lifecycle. The model outlives the pty
 * and the thread, so a stop keeps the meter's state.
 */
#include "sim/meter_simulator.h"

#include "sim/meter_model.h"
#include "sim/pty_device.h"
#include "sim/reply_output.h"
#include "sim/wire_format.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <deque>
#include <mutex>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace sim {

namespace {

// A command line left unfinished this long (no CR, or no checksum after it) is line noise: the meter
// forgets it, so it cannot spoil the next command.
constexpr std::chrono::milliseconds kStaleInput{100};

// Which commands a fault is aimed at; see MeterSimulator::dropReplies for the forms.
struct CommandPattern {
    char letter = 0; // 0: every command
    std::optional<int> number;
    std::optional<std::string> value;

    // Fills the fields from left to right and returns as soon as the text ends, so what was not
    // given stays a wildcard. "S 057 2" gives letter S, number 57 and value "2"; "S" alone gives
    // just the letter; "R 20 5" throws, since a read takes no value.
    static CommandPattern parse(const std::string& text) {
        CommandPattern pattern;
        if (text.empty())
            return pattern;
        const auto invalid = [&text] {
            return std::invalid_argument("not a command to aim a fault at: \"" + text + "\"");
        };
        if (text[0] != 'R' && text[0] != 'S')
            throw invalid();
        pattern.letter = text[0];
        if (text.size() == 1)
            return pattern;
        if (text[1] != ' ')
            throw invalid();
        std::size_t pos = 2;
        int number = 0;
        const auto [end, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), number);
        // The digit test refuses what from_chars would let through: "-0" parses to 0 and is not
        // negative. For "S " the index equals the size, where a std::string yields a null
        // character, so that text is refused too.
        if (ec != std::errc() || number < 0 || !std::isdigit(static_cast<unsigned char>(text[pos])))
            throw invalid();
        pattern.number = number;
        pos = static_cast<std::size_t>(end - text.data());
        // The number has to end at a blank or at the end of the text, so "S 57x" is refused
        // instead of being read as 57.
        if (pos < text.size() && text[pos] != ' ')
            throw invalid();
        // Blanks alone after the number count as no value, so "R 20 " is the same as "R 20".
        const std::size_t first = text.find_first_not_of(' ', pos);
        if (first == std::string::npos)
            return pattern;
        // A read carries nothing after its number that the meter looks at.
        if (pattern.letter == 'R')
            throw invalid();
        // Blanks around the value are cut off, those inside it stay.
        pattern.value = text.substr(first, text.find_last_not_of(' ') - first + 1);
        return pattern;
    }

    bool matches(const Command& command) const {
        return (letter == 0 || letter == command.letter) && (!number || *number == command.number) &&
               (!value || *value == command.value);
    }
};

// A fault waiting for the replies it is aimed at.
struct Shot {
    int count = 0; // < 0: until cancelled
    CommandPattern target;

    // Parsing comes first: a text that throws leaves the earlier target and count as they were.
    void aim(int n, const std::string& toCommand) {
        target = CommandPattern::parse(toCommand);
        count = n;
    }
    // Whether the reply to command is hit; uses up one of the count.
    bool take(const Command& command) {
        // A command that does not match costs nothing. With count 2 aimed at "R 20", the sequence
        // R 20, R 15, R 20 is hit, passed, hit, and the count is then 0.
        if (count == 0 || !target.matches(command))
            return false;
        // A negative count is left alone, so it lasts until the next aim().
        if (count > 0)
            --count;
        return true;
    }
};

// The echo and the blank that would come before the value, but no value: "R 12 " + CR (+ checksum).
std::string valuelessReply(const Reply& reply, bool checksums) {
    std::string line = std::string(1, reply.letter) + ' ' + std::to_string(reply.number) + " \r";
    if (checksums)
        line += checksumOf(line);
    return line;
}

} // namespace

// State of one simulator. Anything below the state mutex, down to linkPath, is touched by both
// sides and needs it; the exception is that a holder of lifecycle may read the two paths without
// it, because they are written only with both mutexes held.
struct MeterSimulator::Impl {
    // Faults set by a caller while running, as opposed to the recurring ones in options, which
    // stay fixed. A setting such as splitPieces belongs to the Shot above it and is used only when
    // that shot hits.
    struct Faults {
        Shot drop;
        Shot corrupt;
        Shot split;
        int splitPieces = 2;
        int splitGapMs = 0;
        Shot delay;
        int delayMs = 0;
        Shot garbage;
        std::string garbageBytes;
        Shot wrongEcho;
        Shot valueless;
        Shot silenceAt;
        // Stays set once silenceAt has hit, until setSilent(false).
        bool silent = false;
        int baud = 0;
    };
    struct CommandHook {
        CommandPattern target;
        std::function<void(const std::string&)> call;
    };

    // The model is built from the members options and origin, so both must stay declared ahead of
    // it: members are initialised in the order of declaration.
    explicit Impl(SimOptions opts) : options(std::move(opts)), origin(Clock::now()), model(options, origin) {
        faults.baud = options.paceBaud;
    }

    const SimOptions options;
    const Clock::time_point origin;

    // Guards what the I/O thread shares with callers.
    mutable std::mutex mutex;
    MeterModel model;
    Faults faults;
    CommandHook hook;
    // Goes on counting across stop and start, so the recurring faults keep their rhythm.
    long replyCount = 0;
    std::deque<TranscriptEntry> transcript;
    // Empty while stopped; isRunning() goes by this alone.
    std::string devicePath;
    std::string linkPath;

    // Serialises start, stop, disappear and reappear; the pty and the thread change only under it.
    std::mutex lifecycle;
    PtyDevice pty;
    std::thread io;
    // An eventfd that stopLocked() writes to, to wake the I/O thread out of a wait that may have
    // no timeout; -1 when there is none.
    int wakeFd = -1;
    std::atomic<bool> stopping{false};

    // Owned by the I/O thread while it runs.
    LineAssembler assembler;
    ReplyOutput output;
    Clock::time_point lastInput;

    bool startLocked(std::string* error);
    void stopLocked();
    void run();
    void readInput(int master);
    void handleLine(const std::string& raw, Clock::time_point now);
    void pumpOutput(int master, bool& blocked);
    void record(bool fromMeter, const std::string& bytes, Clock::time_point when);
    // Whether this reply is one of every n-th; replyCount already counts it.
    bool recurs(int every) const { return every > 0 && replyCount % every == 0; }
};

// The caller holds the state mutex. A limit of 0 is treated as 1, so the newest entry is always
// kept.
void MeterSimulator::Impl::record(bool fromMeter, const std::string& bytes, Clock::time_point when) {
    transcript.push_back({fromMeter, bytes, std::chrono::duration<double>(when - origin).count()});
    while (transcript.size() > std::max<std::size_t>(options.transcriptLimit, 1))
        transcript.pop_front();
}

// The caller holds lifecycle. Starting twice is no error; a step that fails undoes the earlier
// ones, so that a later start begins afresh.
bool MeterSimulator::Impl::startLocked(std::string* error) {
    if (io.joinable())
        return true;
    if (!pty.open(error))
        return false;
    wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0) {
        if (error)
            *error = "eventfd failed";
        pty.close();
        return false;
    }
    // Remains of an earlier run are thrown away here, before the thread exists, since from then on
    // both objects belong to it.
    assembler.clear();
    output.clear();
    stopping = false;
    std::string link;
    {
        // The link is copied so that pointLink() can work on the file system without holding up
        // the users of the state mutex.
        std::lock_guard lock(mutex);
        devicePath = pty.slavePath();
        link = linkPath;
    }
    // The thread starts before the link is pointed at the device, so the meter is already being
    // served when a program finds it there.
    io = std::thread([this] { run(); });
    if (!link.empty() && !pointLink(link, pty.slavePath(), error)) {
        stopLocked();
        return false;
    }
    return true;
}

// The caller holds lifecycle but not the state mutex: the I/O thread may need that one to finish
// its pass, and join() would then wait forever. With nothing running, the join, the close of
// wakeFd and the link change are skipped.
void MeterSimulator::Impl::stopLocked() {
    if (io.joinable()) {
        // Set before the wake-up, so that the woken loop finds it at its next test.
        stopping = true;
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto ignored = ::write(wakeFd, &one, sizeof one);
        // The thread still polls wakeFd and the pty, so both are closed only after it has ended.
        io.join();
    }
    if (wakeFd >= 0)
        ::close(wakeFd);
    wakeFd = -1;
    // The link is touched only if a device was there; a second stop leaves it alone.
    const std::string vanished = devicePath.empty() ? std::string() : linkPath;
    pty.close();
    // The link keeps dangling, but not at the old pty's path: the system hands that name to the next pty
    // opened, perhaps another meter's, and a program looking for this one would find that one instead.
    if (!vanished.empty())
        pointLink(vanished, vanished + ".vanished", nullptr);
    std::lock_guard lock(mutex);
    devicePath.clear();
}

// Each pass writes what is due, sleeps until the next deadline or event, then handles input and
// stale fragments. A reply queued in one pass is looked at by pumpOutput() at the top of the next,
// before the thread sleeps again.
void MeterSimulator::Impl::run() {
    const int master = pty.master();
    bool blocked = false;
    while (!stopping) {
        {
            std::lock_guard lock(mutex);
            output.setBaud(faults.baud, Clock::now());
        }
        pumpOutput(master, blocked);

        std::optional<Clock::time_point> deadline;
        // While the pty takes no more bytes, the due time is left out: it would soon lie in the
        // past and make the loop spin. POLLOUT wakes the thread instead.
        if (!blocked)
            deadline = output.nextDue();
        if (assembler.hasPartial()) {
            const auto staleAt = lastInput + kStaleInput;
            // Whichever comes first, the next output or the end of the fragment's time.
            deadline = deadline ? std::min(*deadline, staleAt) : staleAt;
        }
        timespec timeout{};
        // Stays null without a deadline, and ppoll then waits until an event comes.
        timespec* timeoutPointer = nullptr;
        if (deadline) {
            // A deadline already past becomes a wait of zero, since ppoll rejects a negative time.
            const auto wait = std::max(Clock::duration::zero(), *deadline - Clock::now());
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
            // 1.5 s is 1500000000 ns, which splits into 1 s and 500000000 ns.
            timeout.tv_sec = static_cast<time_t>(ns / 1000000000);
            timeout.tv_nsec = static_cast<long>(ns % 1000000000);
            timeoutPointer = &timeout;
        }
        pollfd fds[2] = {{wakeFd, POLLIN, 0},
                         {master, static_cast<short>(POLLIN | (blocked ? POLLOUT : 0)), 0}};
        // After an interrupted wait the revents are still the zeros set above, so the tests below
        // find no event and the loop goes round.
        if (::ppoll(fds, 2, timeoutPointer, nullptr) < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN) {
            std::uint64_t count = 0;
            // Reading sets the eventfd back to 0; otherwise it would stay readable and each later
            // wait would return at once.
            [[maybe_unused]] const auto ignored = ::read(wakeFd, &count, sizeof count);
            continue;
        }
        if (fds[1].revents & POLLOUT)
            blocked = false;
        if (fds[1].revents & POLLIN) {
            readInput(master);
        } else if (fds[1].revents & (POLLHUP | POLLERR)) {
            // Not expected while the simulator holds the slave open; back off instead of spinning.
            pollfd wake{wakeFd, POLLIN, 0};
            ::poll(&wake, 1, 10);
        }
        // Tested again after reading, because new input may have completed the line or renewed its
        // time. The fragment goes into the transcript but gets no reply.
        if (assembler.hasPartial() && Clock::now() - lastInput >= kStaleInput) {
            const std::string partial = assembler.takePartial();
            std::lock_guard lock(mutex);
            record(false, partial, Clock::now());
        }
    }
}

// Reads until nothing is left, then handles each complete line. The master has to be non-blocking:
// the loop ends only when read() returns 0 or an error, and a blocking read would hold the thread
// here.
void MeterSimulator::Impl::readInput(int master) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        assembler.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    // One time serves all lines of this batch, so reply times count from the arrival and not from
    // when a line's turn came.
    const auto now = Clock::now();
    lastInput = now;
    for (;;) {
        std::optional<std::string> line;
        {
            std::lock_guard lock(mutex);
            // Set anew before each line, since the line just handled may have switched the
            // checksum mode and so changed where the next one ends.
            assembler.setChecksums(model.checksums());
            line = assembler.next();
        }
        if (!line)
            break;
        // Called without the mutex, which handleLine() locks itself.
        handleLine(*line, now);
    }
}

// Takes one line from the transcript entry to the queued reply. The order matters: the line is
// recorded whether or not it parses, the hook runs before the model acts, and silence is decided
// before the model can change anything.
void MeterSimulator::Impl::handleLine(const std::string& raw, Clock::time_point now) {
    std::unique_lock lock(mutex);
    record(false, raw, now);
    const bool checksums = model.checksums();
    const std::optional<Command> command = parseCommand(raw, checksums);
    if (command && hook.call && hook.target.matches(*command)) {
        // Called unlocked, so that the hook may ask the simulator what it received.
        const std::function<void(const std::string&)> call = hook.call;
        // The copy keeps the function alive while it runs, even if the hook replaces or cancels
        // itself through onCommand().
        lock.unlock();
        // The value is left out and the number loses its leading zeros: "S 057 2" arrives at the
        // hook as "S 57".
        call(std::string(1, command->letter) + ' ' + std::to_string(command->number));
        lock.lock();
    }
    // Tested after the hook, so a silence the hook sets or aims already covers this command.
    if (command && faults.silenceAt.take(*command))
        faults.silent = true;
    if (!command || faults.silent)
        return;
    std::optional<Reply> reply = model.handle(*command, now);
    if (!reply)
        return;
    // Counts just the replies the model makes, before any is dropped. With dropEvery 3, replies 3,
    // 6 and 9 are lost.
    ++replyCount;
    // Taken here rather than only at the top of the I/O loop: a rate set before this command was handled
    // must time its reply, even when the loop has not come round since.
    output.setBaud(faults.baud, now);
    // Every shot aimed at this command is used up, even when an earlier one already dropped the reply.
    const bool drop = faults.drop.take(*command) | recurs(options.dropEvery);
    const bool wrongEcho = faults.wrongEcho.take(*command) | recurs(options.wrongEchoEvery);
    const bool corrupt = faults.corrupt.take(*command) | recurs(options.badChecksumEvery);
    const bool oneGarbage = faults.garbage.take(*command);
    const bool recurringGarbage = recurs(options.garbageEvery);
    const bool oneDelay = faults.delay.take(*command);
    const bool late = recurs(options.lateEvery);
    const bool oneSplit = faults.split.take(*command);
    const bool recurringSplit = recurs(options.splitEvery);
    const bool valueless = faults.valueless.take(*command);
    // The model has already acted, so a write whose reply is dropped has still taken effect.
    if (drop)
        return;
    // Changed before the text is built, so the checksum is made over the wrong number and only the
    // echo gives it away.
    if (wrongEcho)
        reply->number += 1;
    // The reply goes out in the checksum mode the command came in, even when it just switched modes.
    std::string bytes = valueless ? valuelessReply(*reply, checksums) : formatReply(*reply, checksums);
    // Without checksums the last two characters are not check digits, so the reply stays as it is,
    // though the shot is used up.
    if (corrupt && checksums)
        bytes.replace(bytes.size() - 2, 2, wrongChecksum(bytes.substr(bytes.size() - 2)));
    // Put in front after the checksum was made, which therefore does not cover it. When both kinds
    // hit, only the aimed one's bytes are used.
    if (oneGarbage)
        bytes.insert(0, faults.garbageBytes);
    else if (recurringGarbage)
        bytes.insert(0, options.garbageBytes);
    ReplyOutput::Outgoing out{std::move(bytes), now, 1, std::chrono::milliseconds(0)};
    // At a real baud rate the command itself takes wire time before the meter can start answering.
    out.notBefore += static_cast<long>(command->cmdLen) * output.byteTime();
    // Comes on top of the command's wire time. An aimed delay replaces the recurring one: 300 ms
    // aimed and 150 ms recurring make 300, not 450.
    if (oneDelay)
        out.notBefore += std::chrono::milliseconds(faults.delayMs);
    else if (late)
        out.notBefore += std::chrono::milliseconds(options.lateMs);
    // Here too the aimed split wins, with its own pieces and gap.
    if (oneSplit) {
        out.pieces = faults.splitPieces;
        out.gap = std::chrono::milliseconds(faults.splitGapMs);
    } else if (recurringSplit) {
        out.pieces = options.splitPieces;
        out.gap = std::chrono::milliseconds(options.splitGapMs);
    }
    output.push(std::move(out));
}

// Writes without the mutex and takes it only to record, so callers do not wait for the pty. A
// reply enters the transcript when pump() hands it back as completed, not when it was queued.
void MeterSimulator::Impl::pumpOutput(int master, bool& blocked) {
    if (output.empty() || blocked)
        return;
    const auto writer = [master](const char* data, std::size_t size) -> long {
        return static_cast<long>(::write(master, data, size));
    };
    const std::vector<std::string> completed = output.pump(Clock::now(), writer, blocked);
    if (completed.empty())
        return;
    std::lock_guard lock(mutex);
    for (const std::string& reply : completed)
        record(true, reply, Clock::now());
}

MeterSimulator::MeterSimulator(SimOptions options) : d(std::make_unique<Impl>(std::move(options))) {}

// The link is removed after the stop, because stopping points it at the vanished name and would
// create it again.
MeterSimulator::~MeterSimulator() {
    stop();
    removeLink(comLinkPath());
}

bool MeterSimulator::start(std::string* error) {
    std::lock_guard lock(d->lifecycle);
    return d->startLocked(error);
}

void MeterSimulator::stop() {
    std::lock_guard lock(d->lifecycle);
    d->stopLocked();
}

bool MeterSimulator::isRunning() const {
    std::lock_guard lock(d->mutex);
    return !d->devicePath.empty();
}

std::string MeterSimulator::devicePath() const {
    std::lock_guard lock(d->mutex);
    return d->devicePath;
}

bool MeterSimulator::registerCom(const std::string& portDir, int com, std::string* error) {
    if (com < 1 || com > 255) {
        if (error)
            *error = "COM number out of range 1..255: " + std::to_string(com);
        return false;
    }
    // Held to the end, so that no start or stop can change the device between reading its path and
    // pointing the link at it.
    std::lock_guard lifecycle(d->lifecycle);
    if (!makeDirectories(portDir, error))
        return false;
    // "/tmp/ports" and "/tmp/ports/" with 3 both give "/tmp/ports/COM3".
    const std::string link = portDir + (portDir.ends_with('/') ? "" : "/") + "COM" + std::to_string(com);
    std::string old;
    std::string device;
    {
        std::lock_guard lock(d->mutex);
        old = d->linkPath;
        d->linkPath = link;
        device = d->devicePath;
    }
    // An unchanged name is not removed first; pointLink() below simply points it at the device
    // again.
    if (!old.empty() && old != link)
        removeLink(old);
    // Registered before start(), the link appears when the device does.
    return device.empty() || pointLink(link, device, error);
}

std::string MeterSimulator::comLinkPath() const {
    std::lock_guard lock(d->mutex);
    return d->linkPath;
}

void MeterSimulator::setParam(int number, const std::string& value) {
    std::lock_guard lock(d->mutex);
    d->model.set(number, value, Clock::now());
}

void MeterSimulator::releaseParam(int number) {
    std::lock_guard lock(d->mutex);
    d->model.release(number);
}

// Asks the model with the current time, since live values depend on it. The const does not reach
// through the pointer d, so the model's non-const read() can be called.
std::string MeterSimulator::param(int number) const {
    std::lock_guard lock(d->mutex);
    return d->model.read(number, Clock::now());
}

void MeterSimulator::setReadOnly(int number, bool readOnly) {
    std::lock_guard lock(d->mutex);
    d->model.setReadOnly(number, readOnly);
}

void MeterSimulator::setWriteLevel(int number, int level) {
    std::lock_guard lock(d->mutex);
    d->model.writeRules().setLevel(number, level);
}

void MeterSimulator::setWriteLimits(int number, double low, double high) {
    std::lock_guard lock(d->mutex);
    d->model.writeRules().setLimits(number, low, high);
}

void MeterSimulator::setWriteStep(int number, double step) {
    std::lock_guard lock(d->mutex);
    d->model.writeRules().setStep(number, step);
}

// Returns a copy, which the I/O thread cannot change afterwards.
std::vector<TranscriptEntry> MeterSimulator::transcript() const {
    std::lock_guard lock(d->mutex);
    return {d->transcript.begin(), d->transcript.end()};
}

std::vector<std::string> MeterSimulator::received() const {
    std::lock_guard lock(d->mutex);
    std::vector<std::string> lines;
    for (const TranscriptEntry& entry : d->transcript)
        if (!entry.fromMeter)
            lines.push_back(entry.bytes);
    return lines;
}

std::vector<std::string> MeterSimulator::sent() const {
    std::lock_guard lock(d->mutex);
    std::vector<std::string> replies;
    for (const TranscriptEntry& entry : d->transcript)
        if (entry.fromMeter)
            replies.push_back(entry.bytes);
    return replies;
}

std::vector<std::string> MeterSimulator::receivedCommands() const {
    std::vector<std::string> commands;
    for (const std::string& raw : received()) {
        // A stale fragment may have no CR; find() then returns npos and substr() keeps the whole
        // text.
        std::string line = raw.substr(0, raw.find('\r'));
        // Drops noise ahead of the command letter: "xxR 65" becomes "R 65". A line without a
        // letter and blank is kept whole. Writing the bound as i + 1 keeps it right for an empty
        // line, where size() - 1 would wrap round.
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            if ((line[i] == 'R' || line[i] == 'S') && line[i + 1] == ' ') {
                line.erase(0, i);
                break;
            }
        }
        commands.push_back(line);
    }
    return commands;
}

// Times go on counting from construction, and the reply count behind the recurring faults is not
// reset.
void MeterSimulator::clearTranscript() {
    std::lock_guard lock(d->mutex);
    d->transcript.clear();
}

void MeterSimulator::dropReplies(int count, const std::string& toCommand) {
    std::lock_guard lock(d->mutex);
    d->faults.drop.aim(count, toCommand);
}

void MeterSimulator::corruptChecksum(int count, const std::string& toCommand) {
    std::lock_guard lock(d->mutex);
    d->faults.corrupt.aim(count, toCommand);
}

// The shot is aimed first, so a text that throws leaves the earlier pieces and gap in place; the
// other faults with settings of their own do the same.
void MeterSimulator::splitReplies(int count, int pieces, int gapMs, const std::string& toCommand) {
    std::lock_guard lock(d->mutex);
    d->faults.split.aim(count, toCommand);
    d->faults.splitPieces = pieces;
    d->faults.splitGapMs = gapMs;
}

void MeterSimulator::delayReplies(int count, int delayMs, const std::string& toCommand) {
    std::lock_guard lock(d->mutex);
    d->faults.delay.aim(count, toCommand);
    d->faults.delayMs = delayMs;
}

void MeterSimulator::garbageBefore(int count, const std::string& bytes, const std::string& toCommand) {
    std::lock_guard lock(d->mutex);
    d->faults.garbage.aim(count, toCommand);
    d->faults.garbageBytes = bytes;
}

void MeterSimulator::wrongEcho(int count, const std::string& toCommand) {
    std::lock_guard lock(d->mutex);
    d->faults.wrongEcho.aim(count, toCommand);
}

void MeterSimulator::valuelessReplies(int count, const std::string& toCommand) {
    std::lock_guard lock(d->mutex);
    d->faults.valueless.aim(count, toCommand);
}

// Parsed before the lock and the assignment, so a text that throws leaves the earlier hook in
// force.
void MeterSimulator::onCommand(const std::string& toCommand,
                               std::function<void(const std::string& command)> hook) {
    Impl::CommandHook parsed{CommandPattern::parse(toCommand), std::move(hook)};
    std::lock_guard lock(d->mutex);
    d->hook = std::move(parsed);
}

// Ends a silence begun by goSilentAt(), but does not cancel one still waiting for its command.
void MeterSimulator::setSilent(bool silent) {
    std::lock_guard lock(d->mutex);
    d->faults.silent = silent;
}

void MeterSimulator::goSilentAt(const std::string& toCommand) {
    std::lock_guard lock(d->mutex);
    d->faults.silenceAt.aim(1, toCommand);
}

void MeterSimulator::setPacingBaud(int baud) {
    std::lock_guard lock(d->mutex);
    d->faults.baud = baud;
}

// Holds from the next line cut from the input, as the I/O thread passes the mode on before each
// one.
void MeterSimulator::setChecksums(bool on) {
    std::lock_guard lock(d->mutex);
    d->model.setChecksums(on);
}

// Only the pty, the thread and unsent output go; parameters, log-in and faults are still there
// after reappear().
void MeterSimulator::disappear() {
    stop();
}

bool MeterSimulator::reappear(std::string* error) {
    return start(error);
}

void MeterSimulator::failSensor(bool failed) {
    std::lock_guard lock(d->mutex);
    d->model.failSensor(failed);
}

int MeterSimulator::accessLevel() const {
    std::lock_guard lock(d->mutex);
    return d->model.accessLevel();
}

bool MeterSimulator::simulationRunning() const {
    std::lock_guard lock(d->mutex);
    return d->model.simulationRunning();
}

} // namespace sim
